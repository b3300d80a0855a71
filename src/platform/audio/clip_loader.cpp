/*
 * Decodes queued sound files one at a time on a worker thread and passes each outcome back through
 * a shared handle. load() queues a handle, run() takes it and decodes outside the queue lock, and
 * finish() stores the result and wakes waiters.
 */
#include "platform/audio/clip_loader.h"

namespace engine {

void ClipLoad::wait() const {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return done(); });
}

ClipLoader::ClipLoader() : worker_([this] { run(); }) {}

ClipLoader::~ClipLoader() {
    std::deque<std::shared_ptr<ClipLoad>> left;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Emptying the queue under the lock leaves the worker nothing more to take. A job it
        // already holds is not cancelled, so the join below waits for it.
        left.swap(queue_);
    }
    cv_.notify_all();
    for (auto& l : left) {
        ClipResult r;
        r.error = AudioLoadError::Cancelled;
        r.message = l->path_ + ": loading was cancelled";
        finish(*l, std::move(r));
    }
    if (worker_.joinable()) worker_.join();
}

std::shared_ptr<ClipLoad> ClipLoader::load(const std::string& path, int targetRate) {
    auto l = std::make_shared<ClipLoad>();
    l->path_ = path;
    l->targetRate_ = targetRate;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(l);
    }
    cv_.notify_one();
    return l;
}

void ClipLoader::finish(ClipLoad& load, ClipResult result) {
    {
        std::lock_guard lock(load.mutex_);
        load.result_ = std::move(result);
        // Set after the result, so a reader that sees done() also sees it; holding the mutex keeps
        // wait() from missing the wake-up.
        load.done_.store(true, std::memory_order_release);
    }
    load.cv_.notify_all();
}

void ClipLoader::run() {
    for (;;) {
        std::shared_ptr<ClipLoad> job;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_ && queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        DecodeOptions options;
        options.targetRate = job->targetRate_;
        options.cancel = &job->cancel_;
        ClipResult r;
        if (job->cancel_.load()) {
            r.error = AudioLoadError::Cancelled;
            r.message = job->path_ + ": loading was cancelled";
        } else {
            r = decodeAudioFile(job->path_, options);
        }
        finish(*job, std::move(r));
    }
}

}  // namespace engine
