/*
 * Chooses a fixed input offset in seconds from the platform's name, with the system description
 * consulted only on Windows. A platform without a default yields nullopt, which the second
 * function turns into the caller's current value.
 */
#include "core/InputOffsetDefaults.h"

#include "platform/device.h"
#include "platform/log.h"

#include <string>

std::optional<float> DefaultInputOffset(std::string_view platform, std::string_view osDescription) {
    if (platform == "Mac OS X" || platform == "macOS") return 0.04f;
    if (platform == "Windows") return osDescription.find("10") != std::string_view::npos ? 0.17f : 0.15f;
    if (platform == "Emscripten") return 0.05f;
    if (platform == "Android") return 0.23f;
    if (platform == "iOS") return std::nullopt;
    // Unlisted names, an empty one included, get this value.
    return 0.1f;
}

float DefaultInputOffsetHere(float current) {
    const std::string platform = engine::device::platformName();
    std::string os;
    if (platform == "Windows") {
        os = engine::device::osDescription();
        engine::log::info(os);
    }
    return DefaultInputOffset(platform, os).value_or(current);
}
