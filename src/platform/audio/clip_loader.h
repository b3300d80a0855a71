// Loading sound files on a worker thread.
#pragma once

#include "platform/audio/audio_decoder.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

/// The handle of one background load. Poll it from the main thread (ready/failed),
/// or wait() in tools and tests. Any thread may read it.
class ClipLoad {
public:
    const std::string& path() const { return path_; }
    /// True once the load has finished, well or not.
    bool done() const { return done_.load(std::memory_order_acquire); }
    bool ready() const { return done() && result_.ok(); }
    bool failed() const { return done() && !result_.ok(); }
    /// The clip when ready, else null (never a partial clip).
    ClipPtr clip() const { return done() ? result_.clip : nullptr; }
    /// The outcome; meaningful once done().
    AudioLoadError error() const { return done() ? result_.error : AudioLoadError::None; }
    std::string message() const { return done() ? result_.message : std::string(); }
    /// Blocks until done.
    void wait() const;
    /// Asks the worker to give up (the load then fails with Cancelled, unless it is
    /// already done).
    void cancel() { cancel_.store(true); }

private:
    friend class ClipLoader;
    std::string path_;
    int targetRate_ = 0;
    ClipResult result_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
};

/// One worker thread that decodes queued files in order.
class ClipLoader {
public:
    ClipLoader();
    /// Cancels what is queued and joins the worker.
    ~ClipLoader();
    ClipLoader(const ClipLoader&) = delete;
    ClipLoader& operator=(const ClipLoader&) = delete;

    /// Queues `path`, to be decoded and resampled to `targetRate` (0: keep its rate).
    std::shared_ptr<ClipLoad> load(const std::string& path, int targetRate);

private:
    void run();
    static void finish(ClipLoad& load, ClipResult result);

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<ClipLoad>> queue_;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace engine
