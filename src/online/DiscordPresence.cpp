#include "online/DiscordPresence.h"

#include "text/KrString.h"
#include "text/Placeholders.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

// A level's localized title; a level the table has no title for shows its name
// (never the table's text for a missing key).
std::string levelTitle(const std::string& levelName) {
    bool exists = false;
    std::string title = KrString::GetWithCheck(levelName + ".title", exists);
    return exists && !title.empty() ? title : levelName;
}

std::string withMultiplier(std::string title, float multiplier) {
    return title + " (" + Filled(KrString::Get("levelSelect.multiplier"), "[multiplier]", fmt::format("{:.1f}", multiplier)) +
           ")";
}

// The chat client refuses a text longer than 128 bytes (and the whole activity with
// it), so a long song title is cut, at a character boundary.
constexpr size_t kMaxFieldBytes = 128;

std::string clipped(const std::string& value) {
    if (value.size() <= kMaxFieldBytes) return value;
    size_t end = kMaxFieldBytes;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    return value.substr(0, end);
}

void putIfSet(nlohmann::ordered_json& o, const char* key, const std::string& value) {
    if (!value.empty()) o[key] = clipped(value);
}

}  // namespace

DiscordActivity BuildPresence(const PresenceScene& scene) {
    DiscordActivity a;
    a.largeImageKey = kPresenceImageKey;
    switch (scene.kind) {
        case PresenceScene::Kind::Level:
        case PresenceScene::Kind::CustomLevel: {
            std::string title = scene.kind == PresenceScene::Kind::Level ? levelTitle(scene.levelName) : scene.songName;
            if (scene.speedTrial && !title.empty()) title = withMultiplier(std::move(title), scene.speedMultiplier);
            a.details = KrString::Get("presence.orbiting");
            a.state = title;
            a.largeImageText = title;
            break;
        }
        case PresenceScene::Kind::Editor: a.details = KrString::Get("presence.editing"); break;
        case PresenceScene::Kind::Menu:
            a.details = KrString::Get("presence.levelSelect");
            if (scene.progressStage > 8) a.state = KrString::Get("levelSelect.GameCompleteFull");
            else if (scene.progressStage > 4) a.state = KrString::Get("levelSelect.GameComplete");
            break;
    }
    return a;
}

std::string EncodeSetActivity(const DiscordActivity& activity, long pid, std::string_view nonce) {
    nlohmann::ordered_json act = nlohmann::ordered_json::object();
    putIfSet(act, "details", activity.details);
    putIfSet(act, "state", activity.state);
    nlohmann::ordered_json assets = nlohmann::ordered_json::object();
    putIfSet(assets, "large_image", activity.largeImageKey);
    putIfSet(assets, "large_text", activity.largeImageText);
    if (!assets.empty()) act["assets"] = std::move(assets);
    nlohmann::ordered_json j;
    j["cmd"] = "SET_ACTIVITY";
    j["args"] = {{"pid", pid}, {"activity", std::move(act)}};
    j["nonce"] = std::string(nonce);
    // Texts from the string table or a level file are UTF-8; anything that is not is
    // replaced rather than refused, so a bad title never stops the presence.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string EncodeHandshake(std::string_view clientId) {
    nlohmann::ordered_json j;
    j["v"] = 1;
    j["client_id"] = std::string(clientId);
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
