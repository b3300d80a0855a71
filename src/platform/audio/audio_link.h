// What an engine and its sources share: the mixer and who renders it now.
#pragma once

#include "platform/audio/mixer.h"

#include <memory>

namespace engine {

struct AudioLink {
    std::shared_ptr<Mixer> mixer;
    /// True while the main thread is the render thread (offline, or no device running):
    /// commands are then applied as they are sent.
    bool mainRenders = true;

    /// Sends one command. When a device thread renders and the queue is full, waits for
    /// it to drain (up to two seconds, then drops the command with an error).
    bool send(const MixCommand& command);
};

}  // namespace engine
