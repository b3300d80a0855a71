/*
 * Turns queued commands into mixed, interleaved float audio. Each render call drains the queue,
 * mixes in blocks of up to kMaxBlock frames and then publishes the clock. A started voice waits in
 * a start heap until its start frame falls inside a block, moves to the active list, and leaves it
 * when it ends, pauses or stops. Within a block the order is voices, generators, master gain,
 * limiter, history, recorder. Two clocks count frames: audioFrames_ halts while the listener is
 * paused, deviceFrames_ does not.
 */
#include "platform/audio/mixer.h"

#include "platform/assert.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/sinc_kernel.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Scheduled voices ordered by start frame (then by the order they were scheduled), with
// each voice knowing its place so a start can be moved or cancelled in O(log n).
// A block looks only at the top: voices not yet due cost nothing.
class Mixer::StartHeap {
public:
    StartHeap(std::vector<MixerVoice>& voices, bool ignore, size_t capacity)
        : voices_(voices), ignore_(ignore) {
        // One entry per voice slot is enough, because a voice is taken out of its heap before it
        // is pushed again, so push never allocates on the audio thread.
        heap_.reserve(capacity);
    }
    bool empty() const { return heap_.empty(); }
    // The heap must not be empty; startDue checks that first.
    int top() const { return heap_.front(); }

    void push(int slot) {
        // unschedule picks the heap from this record, so it finds the voice wherever it was really
        // put.
        voices_[size_t(slot)].inIgnoreHeap = ignore_;
        heap_.push_back(slot);
        place(heap_.size() - 1, slot);
        up(heap_.size() - 1);
    }

    // The voice must be in this heap, since its heapIndex is used unchecked. The last entry fills
    // the hole and is then sifted both ways: coming from another branch, it can be smaller than
    // its new parent or larger than its new children.
    void remove(int slot) {
        const size_t i = size_t(voices_[size_t(slot)].heapIndex);
        const int last = heap_.back();
        heap_.pop_back();
        voices_[size_t(slot)].heapIndex = -1;
        // When the removed voice was itself the last entry, i equals the new size and there is no
        // hole to fill.
        if (i < heap_.size()) {
            place(i, last);
            up(i);
            // up may have moved the entry, so its place is read again instead of reusing i.
            down(size_t(voices_[size_t(last)].heapIndex));
        }
    }

private:
    bool less(int a, int b) const {
        const MixerVoice& x = voices_[size_t(a)];
        const MixerVoice& y = voices_[size_t(b)];
        return x.startFrame != y.startFrame ? x.startFrame < y.startFrame : x.order < y.order;
    }
    // Writes the heap entry and the voice's back link together. A move that skipped this would
    // leave a stale heapIndex, and a later remove would take out the wrong voice.
    void place(size_t i, int slot) {
        heap_[i] = slot;
        voices_[size_t(slot)].heapIndex = int(i);
    }
    void up(size_t i) {
        while (i > 0) {
            // Parent of node i: nodes 5 and 6 both give 2, matching the children 2 * 2 + 1 and 2 *
            // 2 + 2 used in down.
            const size_t p = (i - 1) / 2;
            if (!less(heap_[i], heap_[p])) break;
            const int a = heap_[i], b = heap_[p];
            place(i, b);
            place(p, a);
            i = p;
        }
    }
    void down(size_t i) {
        for (;;) {
            const size_t l = 2 * i + 1, r = l + 1;
            // m ends as the earliest of the node and its children. Swapping with the earlier child
            // keeps the order valid for its sibling too.
            size_t m = i;
            if (l < heap_.size() && less(heap_[l], heap_[m])) m = l;
            if (r < heap_.size() && less(heap_[r], heap_[m])) m = r;
            if (m == i) break;
            const int a = heap_[i], b = heap_[m];
            place(i, b);
            place(m, a);
            i = m;
        }
    }

    std::vector<MixerVoice>& voices_;
    bool ignore_;
    std::vector<int> heap_;
};

Mixer::Mixer(const Config& config)
    : config_(config), queue_(size_t(std::max(16, config.commandCapacity))), limiter_(config.sampleRate) {
    // The limits are clamped before anything is sized from them, so every array has at least one
    // element and the channel count is 1 or 2.
    config_.channels = std::clamp(config_.channels, 1, 2);
    config_.maxSources = std::max(1, config_.maxSources);
    config_.maxGenerators = std::max(1, config_.maxGenerators);
    const size_t n = size_t(config_.maxSources);
    voices_.resize(n);
    status_ = std::make_unique<VoiceStatus[]>(n);
    slotSeq_.assign(n, 0);
    freeSlots_.reserve(n);
    // Filled from the highest slot down because allocSlot pops from the back: with n = 4 the list
    // is 3, 2, 1, 0 and slot 0 is handed out first.
    for (size_t i = n; i-- > 0;) freeSlots_.push_back(int(i));
    pending_ = std::make_unique<StartHeap>(voices_, false, n);
    pendingIgnore_ = std::make_unique<StartHeap>(voices_, true, n);
    // A voice is listed at most once, so activate can append on the audio thread without the
    // vector growing.
    active_.reserve(n);
    generators_.resize(size_t(config_.maxGenerators));
    const size_t h = size_t(kHistoryFrames) * size_t(config_.channels);
    history_ = std::make_unique<std::atomic<float>[]>(h);
    for (size_t i = 0; i < h; ++i) history_[i].store(0, std::memory_order_relaxed);
    SincKernel::at(0);  // build the kernel table here, not on the audio thread
}

Mixer::~Mixer() = default;

// ---------------------------------------------------------------- main thread

bool Mixer::push(const MixCommand& command) {
    using T = MixCommand::Type;
    // The slot is checked against the array it indexes: generators and voices have separate
    // ranges, and the first three commands carry no slot.
    switch (command.type) {
        case T::SetMasterVolume:
        case T::SetListenerPaused:
        case T::SetRecorder: break;
        case T::AddGenerator:
        case T::RemoveGenerator:
            VORLO_ASSERT(command.slot >= 0 && command.slot < config_.maxGenerators,
                         "Mixer: a command for a generator slot it does not have");
            break;
        default:
            VORLO_ASSERT(command.slot >= 0 && command.slot < config_.maxSources,
                         "Mixer: a command for a voice slot it does not have");
            break;
    }
    if (detached_) return false;
    if (!queue_.push(command)) return false;
    // Only accepted commands are counted. applied_ rises by one per popped command, so the two
    // counts can be compared directly, which retire relies on.
    ++pushed_;
    return true;
}

int Mixer::allocSlot() {
    if (freeSlots_.empty()) return -1;
    const int s = freeSlots_.back();
    freeSlots_.pop_back();
    return s;
}

void Mixer::freeSlot(int slot) {
    VORLO_ASSERT(slot >= 0 && slot < config_.maxSources, "Mixer: freeing a voice slot it does not have");
    if (slot >= 0 && slot < config_.maxSources) freeSlots_.push_back(slot);
}

uint32_t Mixer::nextSeq(int slot) {
    VORLO_ASSERT(slot >= 0 && slot < config_.maxSources, "Mixer: a voice slot it does not have");
    // Incremented before use, so a slot's first number is 1 and cannot be confused with the
    // initial ackSeq of 0.
    return ++slotSeq_[size_t(slot)];
}

const VoiceStatus& Mixer::status(int slot) const {
    VORLO_ASSERT(slot >= 0 && slot < config_.maxSources, "Mixer: a voice slot it does not have");
    return status_[size_t(slot)];
}

void Mixer::retire(std::shared_ptr<void> object) {
    // Stamped with the number of commands pushed so far: at 42 the object is kept until applied()
    // reaches 42. The command that drops the object must therefore be pushed before this call.
    if (object) retired_.emplace_back(pushed_, std::move(object));
}

void Mixer::collectRetired() {
    // Read once, so the sweep compares against one count. References are dropped here, on the
    // caller's thread, which keeps the destruction out of the audio callback.
    const uint64_t done = applied();
    std::erase_if(retired_, [done](const auto& r) { return r.first <= done; });
}

// ---------------------------------------------------------------- commands

void Mixer::applyPending() {
    MixCommand c;
    while (queue_.pop(c)) {
        apply(c);
        // Raised only after apply has returned. The release pairs with the acquire in applied(),
        // so a main thread that sees the new count knows the command's effect is complete.
        applied_.fetch_add(1, std::memory_order_release);
    }
}

void Mixer::apply(const MixCommand& c) {
    using T = MixCommand::Type;
    // Commands for the whole mixer return from the switch; those for a voice fall through to the
    // slot check and are acknowledged in the voice's status.
    switch (c.type) {
        case T::SetMasterVolume: masterVolume_ = float(c.value); return;
        case T::SetListenerPaused: paused_ = c.flag; return;
        case T::AddGenerator:
            if (c.slot >= 0 && c.slot < config_.maxGenerators)
                generators_[size_t(c.slot)] = {static_cast<AudioGenerator*>(const_cast<void*>(c.ptr)), c.flag};
            return;
        case T::RemoveGenerator:
            if (c.slot >= 0 && c.slot < config_.maxGenerators) generators_[size_t(c.slot)] = {};
            return;
        case T::SetRecorder:
            recorder_ = static_cast<AudioRecorder*>(const_cast<void*>(c.ptr));
            return;
        default: break;
    }
    if (c.slot < 0 || c.slot >= config_.maxSources) return;  // refused by push in checked builds
    Voice& v = voices_[size_t(c.slot)];
    applyVoice(c, v);
    VoiceStatus& st = status_[size_t(c.slot)];
    st.position.store(v.pos, std::memory_order_relaxed);
    st.state.store(v.state, std::memory_order_relaxed);
    // Stored last and with release: a reader that acquires this number also sees the position,
    // state and finished flag that the command left behind.
    st.ackSeq.store(c.seq, std::memory_order_release);
}

void Mixer::applyVoice(const MixCommand& c, Voice& v) {
    using T = MixCommand::Type;
    // The slot is recovered from the address, so v must be an element of voices_, never a copy.
    VoiceStatus& st = status_[size_t(&v - voices_.data())];
    const int64_t len = v.clip ? v.clip->frames() : 0;
    auto startAt = [&](int64_t frame) {
        // Leaving both the heap and the active list first lets a pending or playing voice be
        // restarted without being listed twice.
        unschedule(v);
        deactivate(v);
        st.finished.store(false, std::memory_order_relaxed);
        if (len == 0) {
            // Nothing to play: the source is over at once, as if it had played to its end.
            v.state = VoiceState::Stopped;
            st.finished.store(true, std::memory_order_relaxed);
            return;
        }
        // A voice standing at its end starts over, while any earlier position is kept, so Play on
        // a paused voice continues where it stopped.
        if (v.pos >= double(len)) v.pos = 0;
        schedule(v, frame);
    };
    switch (c.type) {
        case T::SetClip:
            unschedule(v);
            deactivate(v);
            v.clip = static_cast<const AudioClip*>(c.ptr);
            v.pos = 0;
            v.state = VoiceState::Stopped;
            st.finished.store(false, std::memory_order_relaxed);
            break;
        // An immediate start takes the same path as a scheduled one: it is due at the current
        // clock frame and becomes active in the next block that may start it.
        case T::Play: startAt(int64_t(audioFrames_)); break;
        case T::Schedule:
            if (c.flag && v.state == VoiceState::Stopped) break;  // nothing pending to move
            startAt(c.frame);
            break;
        case T::Stop:
            unschedule(v);
            deactivate(v);
            v.pos = 0;
            v.state = VoiceState::Stopped;
            st.finished.store(false, std::memory_order_relaxed);
            break;
        case T::Pause:
            // The read position is kept but a pending start frame is given up: Unpause schedules
            // the voice for the clock frame current at that time.
            if (v.state == VoiceState::Playing || v.state == VoiceState::Scheduled) {
                unschedule(v);
                deactivate(v);
                v.state = VoiceState::Paused;
            }
            break;
        case T::Unpause:
            if (v.state == VoiceState::Paused) schedule(v, int64_t(audioFrames_));
            break;
        case T::SetVolume:
            v.volume = float(c.value);
            // A playing voice keeps its old gain so that renderVoice can ramp to the new volume; a
            // silent one has nothing to ramp from.
            if (v.state != VoiceState::Playing) v.gain = v.volume;
            break;
        case T::SetPitch: v.pitch = c.value; break;
        case T::SetLoop: v.loop = c.flag; break;
        case T::SetIgnorePause:
            if (v.ignorePause != c.flag) {
                const bool wasScheduled = v.heapIndex >= 0;
                // The voice is taken out under its old setting and pushed under the new one.
                // startFrame and order stay as they were, so it keeps its rank among equal starts.
                unschedule(v);
                v.ignorePause = c.flag;
                if (wasScheduled) (v.ignorePause ? *pendingIgnore_ : *pending_).push(int(&v - voices_.data()));
            }
            break;
        case T::SetPosition:
            // The clip's length itself is allowed and means the end. Without a clip len is 0, so
            // the position becomes 0.
            v.pos = double(std::clamp<int64_t>(c.frame, 0, len));
            st.finished.store(false, std::memory_order_relaxed);
            break;
        case T::Release:
            unschedule(v);
            deactivate(v);
            // The reset wipes heapIndex and activeIndex, so both removals must come first, or the
            // slot would stay listed in the heap or the active list.
            v = Voice{};
            st.finished.store(false, std::memory_order_relaxed);
            break;
        default: break;
    }
}

void Mixer::schedule(Voice& v, int64_t frame) {
    v.startFrame = frame;
    v.order = ++scheduleOrder_;
    v.state = VoiceState::Scheduled;
    (v.ignorePause ? *pendingIgnore_ : *pending_).push(int(&v - voices_.data()));
}

// Does nothing for a voice that is not in a heap, so callers need not look at its state first.
void Mixer::unschedule(Voice& v) {
    if (v.heapIndex < 0) return;
    (v.inIgnoreHeap ? *pendingIgnore_ : *pending_).remove(int(&v - voices_.data()));
}

// The voice must already be out of its heap, as startDue ensures. offset is the frame within the
// block where its first sample lands.
void Mixer::activate(int slot, int offset) {
    Voice& v = voices_[size_t(slot)];
    v.state = VoiceState::Playing;
    v.blockOffset = offset;
    v.gain = v.volume;  // a start is not faded in: the first sample is the scheduled one
    v.activeIndex = int(active_.size());
    active_.push_back(slot);
    status_[size_t(slot)].state.store(VoiceState::Playing, std::memory_order_release);
}

// Removes in constant time by moving the last entry into the gap: taking voice 5 out of {5, 8, 2}
// leaves {2, 8}, and voice 2 now has index 0. The list's order is not kept.
void Mixer::deactivate(Voice& v) {
    if (v.activeIndex < 0) return;
    const size_t i = size_t(v.activeIndex);
    const int moved = active_.back();
    active_[i] = moved;
    voices_[size_t(moved)].activeIndex = int(i);
    active_.pop_back();
    // Must follow the write to the moved voice's index: when v is the last entry, moved is v
    // itself and would end up with a valid index again.
    v.activeIndex = -1;
    v.blockOffset = 0;
}

void Mixer::finish(Voice& v) {
    deactivate(v);
    v.state = VoiceState::Stopped;
    VoiceStatus& st = status_[size_t(&v - voices_.data())];
    st.position.store(v.pos, std::memory_order_relaxed);
    st.finished.store(true, std::memory_order_relaxed);
    // Stored last with release, so a reader that acquires Stopped also sees the final position and
    // the finished flag.
    st.state.store(VoiceState::Stopped, std::memory_order_release);
}

// ---------------------------------------------------------------- rendering

void Mixer::render(float* out, int frames, double now) {
    applyPending();
    const int ch = config_.channels;
    int done = 0;
    while (done < frames) {
        // A request for 2500 frames is mixed as 1024, 1024 and 452. Commands were applied once
        // before the loop, so the whole call uses the same settings.
        const int n = std::min(kMaxBlock, frames - done);
        renderBlock(out + size_t(done) * ch, n);
        done += n;
    }
    publish(now, frames);
}

// Activates voices whose start lies before limit, which is exclusive. With blockStart 4800 and
// limit 5312, a start at 5000 gets offset 200, one at 4700 gets offset 0, and one at 5312 waits
// for the next block.
void Mixer::startDue(StartHeap& heap, uint64_t blockStart, uint64_t limit) {
    while (!heap.empty()) {
        const int slot = heap.top();
        const int64_t start = voices_[size_t(slot)].startFrame;
        if (start >= int64_t(limit)) break;
        heap.remove(slot);
        // A start already in the past begins at the block's first frame.
        const int offset = start > int64_t(blockStart) ? int(start - int64_t(blockStart)) : 0;
        activate(slot, offset);
    }
}

void Mixer::renderBlock(float* out, int n) {
    const int ch = config_.channels;
    // Voices add to the buffer, so it has to start out silent.
    std::fill(out, out + size_t(n) * ch, 0.0f);
    const uint64_t g = audioFrames_;
    if (!paused_) {
        startDue(*pending_, g, g + uint64_t(n));
        startDue(*pendingIgnore_, g, g + uint64_t(n));
    } else {
        // The game clock stands still: only pause-ignoring voices already due may start.
        startDue(*pendingIgnore_, g, g + 1);
    }

    // Backwards, so that a voice removed by swapping with the last one was already mixed.
    for (size_t k = active_.size(); k-- > 0;) {
        const int slot = active_[k];
        Voice& v = voices_[size_t(slot)];
        // The voice stays in the active list with its position untouched and carries on when the
        // pause ends.
        if (paused_ && !v.ignorePause) continue;
        const bool ended = renderVoice(v, out, n, ch, config_.sampleRate);
        // The offset holds only for the block in which the voice starts; later blocks are filled
        // from frame 0.
        v.blockOffset = 0;
        if (ended) finish(v);
        else status_[size_t(slot)].position.store(v.pos, std::memory_order_relaxed);
    }

    GeneratorContext ctx{config_.sampleRate, ch, g, double(g) / config_.sampleRate, paused_};
    for (const Generator& gen : generators_)
        if (gen.gen && (!paused_ || gen.ignorePause)) gen.gen->generate(out, n, ctx);

    // The gain moves in equal steps to the new volume to avoid a click: from 1 to 0.5 over 500
    // frames, dg is -0.001, the first frame gets 0.999 and the last 0.5.
    const float g0 = masterGain_, dg = (masterVolume_ - masterGain_) / float(n);
    // Set to the target itself, not to the summed gain, so rounding does not carry over into the
    // next block.
    masterGain_ = masterVolume_;
    if (dg == 0) {
        if (g0 != 1.0f)
            for (size_t i = 0; i < size_t(n) * ch; ++i) out[i] *= g0;
    } else {
        float gain = g0;
        for (int f = 0; f < n; ++f) {
            gain += dg;
            for (int c = 0; c < ch; ++c) out[size_t(f) * ch + c] *= gain;
        }
    }

    limiter_.process(out, n, ch);

    for (int f = 0; f < n; ++f) {
        // Device frame f is kept at f modulo kHistoryFrames: frame 5000 goes to place 904 of 2048.
        // These samples are taken after the limiter.
        const size_t at = size_t((deviceFrames_ + uint64_t(f)) % kHistoryFrames) * ch;
        for (int c = 0; c < ch; ++c)
            history_[at + c].store(out[size_t(f) * ch + c], std::memory_order_relaxed);
    }
    if (recorder_) recorder_->write(out, n);

    deviceFrames_ += uint64_t(n);
    if (!paused_) audioFrames_ += uint64_t(n);
    // Published after the history samples, so a reader that acquires this count also sees the
    // samples written before it.
    deviceFramesPublic_.store(deviceFrames_, std::memory_order_release);
}

// Writes the clock under a sequence number that is odd while the fields change. There is one
// writer, the render thread, so a plain load and store of the number is enough.
void Mixer::publish(double now, int lastBlock) {
    const uint32_t s = clockSeq_.load(std::memory_order_relaxed);
    clockSeq_.store(s + 1, std::memory_order_relaxed);
    // Keeps the field writes from becoming visible ahead of the odd number.
    std::atomic_thread_fence(std::memory_order_release);
    pubAudioFrames_.store(audioFrames_, std::memory_order_relaxed);
    pubDeviceFrames_.store(deviceFrames_, std::memory_order_relaxed);
    pubStamp_.store(now, std::memory_order_relaxed);
    pubBlock_.store(lastBlock, std::memory_order_relaxed);
    pubPaused_.store(paused_, std::memory_order_relaxed);
    clockSeq_.store(s + 2, std::memory_order_release);
}

// Retries until it has read all fields between two equal, even sequence numbers, so fields from
// different publishes are never mixed. The writer is never made to wait.
ClockSnapshot Mixer::snapshot() const {
    ClockSnapshot out;
    for (;;) {
        const uint32_t s1 = clockSeq_.load(std::memory_order_acquire);
        if (s1 & 1u) continue;
        out.audioFrames = pubAudioFrames_.load(std::memory_order_relaxed);
        out.deviceFrames = pubDeviceFrames_.load(std::memory_order_relaxed);
        out.stamp = pubStamp_.load(std::memory_order_relaxed);
        out.lastBlock = pubBlock_.load(std::memory_order_relaxed);
        out.paused = pubPaused_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (clockSeq_.load(std::memory_order_relaxed) == s1) return out;
    }
}

void Mixer::history(float* out, int frames, int channel) const {
    frames = std::clamp(frames, 0, kHistoryFrames);
    channel = std::clamp(channel, 0, config_.channels - 1);
    const uint64_t end = deviceFramesPublic_.load(std::memory_order_acquire);
    for (int i = 0; i < frames; ++i) {
        // Negative for frames before the first one rendered, which read as silence: with 100
        // frames rendered and 256 asked for, the first 156 values are 0.
        const int64_t f = int64_t(end) - frames + i;
        out[i] = f < 0 ? 0.0f
                       : history_[size_t(uint64_t(f) % kHistoryFrames) * size_t(config_.channels) + size_t(channel)]
                             .load(std::memory_order_relaxed);
    }
}

}  // namespace engine
