/*
 * Keeps one message in static fields shared by all callers: logging replaces it at full opacity,
 * and updates then lower that opacity to zero.
 */
#include "core/scrDebugHUDMessage.h"

#include "base/KrConstants.h"
#include "platform/log.h"

#include <algorithm>

void scrDebugHUDMessage::Log(std::string_view msg) {
    logtext = std::string(msg);
    alpha = 1;
    forEveryone = false;
    engine::log::infof("debug: {}", msg);
}

void scrDebugHUDMessage::LogBool(bool value, std::string_view name) {
    Log(std::string(name) + (value ? " on" : " off"));
}

void scrDebugHUDMessage::Announce(std::string_view msg) {
    Log(msg);
    // Must follow Log, which clears this flag.
    forEveryone = true;
}

bool scrDebugHUDMessage::Visible() { return alpha > 0 && (forEveryone || KrC::debug()); }

void scrDebugHUDMessage::update() {
    if (alpha > 0) alpha = std::max(0.f, alpha - 0.02f);
}
