/*
 * Queues one command for the mixer; who renders decides whether a full queue is waited on or
 * emptied here.
 */
#include "platform/audio/audio_link.h"

#include "platform/log.h"

#include <chrono>
#include <thread>

namespace engine {

bool AudioLink::send(const MixCommand& command) {
    if (!mixer || mixer->detached()) return false;
    bool ok = mixer->push(command);
    for (int waited = 0; !ok && !mainRenders && waited < 2000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ok = mixer->push(command);
    }
    // No other thread empties the queue in this mode, so the backlog is applied here before one
    // last push.
    if (!ok && mainRenders) {
        mixer->applyPending();
        ok = mixer->push(command);
    }
    if (!ok) {
        log::error("audio: the mixer's command queue is full; a command was dropped");
        return false;
    }
    if (mainRenders) mixer->applyPending();
    return true;
}

}  // namespace engine
