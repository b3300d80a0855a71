/*
 * Writes a level as text and reads one back from a parsed JSON tree. Encode lays out the path, the
 * settings and the actions in a fixed order and leaves the inside of each action to
 * LevelEvent::Encode. Decode works on a copy of the level: it reads the actions through
 * LevelEvent::Decode, then the settings, and last checks the SetSpeed tempos, which need both.
 * Problems gather in one list along the way, and the copy replaces the level only if none of them
 * is an error.
 */
#include "level/LevelData.h"

#include "level/LevelTextFormat.h"
#include "level/TempoRange.h"
#include "platform/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

using nlohmann::ordered_json;

namespace Vorlo {

using K = EditorConstants;

// Builds the text by hand rather than dumping a JSON tree, so member order, tabs and line breaks
// are decided here. The version written is the constant of this editor, not something kept from a
// file that was read.
std::string LevelData::Encode() const {
    using LevelText::AppendMember;
    using LevelText::FormatFloat;
    using LevelText::QuoteText;
    std::string out;
    out += "{\n";
    AppendMember(out, 1, K::key_pathData, QuoteText(pathData), false);
    out += "\n\t\"settings\":\n\t{\n";
    auto line = [&](const char* key, const std::string& value, bool last = false) {
        AppendMember(out, 2, key, value, last);
        out += '\n';
    };
    line(K::key_version, std::to_string(K::version));
    line(K::key_songFilename, QuoteText(songFilename));
    line(K::key_artist, QuoteText(artist));
    line(K::key_song, QuoteText(song));
    line(K::key_author, QuoteText(author));
    line(K::key_bpm, FormatFloat(bpm));
    line(K::key_volume, FormatFloat(float(volume)));
    line(K::key_pitch, FormatFloat(pitch));
    line(K::key_offset, FormatFloat(float(offset)), true);
    out += "\t},\n\t\"actions\":\n\t[\n";
    // By floor; events on one floor keep their list order.
    std::vector<const LevelEvent*> sorted;
    // Pointers are sorted instead of the events, which keeps this method const and avoids copying
    // them. The sort has to be stable: two SetSpeed events on one floor would otherwise swap, and
    // the later one decides the speed.
    sorted.reserve(levelEvents.size());
    for (const LevelEvent& e : levelEvents) sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(), [](const LevelEvent* a, const LevelEvent* b) { return a->floor < b->floor; });
    for (size_t i = 0; i < sorted.size(); ++i) {
        out += "\t\t{ ";
        out += sorted[i]->Encode();
        // A comma follows each action but the last, and a level without events gets an empty pair
        // of brackets.
        out += i + 1 < sorted.size() ? "},\n" : "}\n";
    }
    out += "\t]\n}\n";
    return out;
}

bool LevelData::IsSafeSongFilename(std::string_view name) {
    if (name.empty()) return true;
    if (name == "." || name == "..") return false;
    // The explicit length of 3 matters: the set contains a NUL, and a string_view built from the
    // bare literal would end before it.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    // "C:song.mp3" names a drive on some systems.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    return true;
}

bool LevelData::Decode(const ordered_json& tree, std::vector<LevelProblem>* problemsOut, const EventRegistry& registry) {
    std::vector<LevelProblem> problems;
    auto error = [&](std::string pointer, std::string message) {
        problems.push_back({LevelProblem::Severity::Error, std::move(pointer), std::move(message)});
    };
    // Success depends on the whole list, so a caller passing true still gets false once an error
    // has been recorded. Warnings do not count, but they are handed over too, even when the level
    // loads. The caller's list is appended to, not cleared, and may be null.
    auto finish = [&](bool ok) {
        for (const LevelProblem& p : problems)
            if (p.severity == LevelProblem::Severity::Error) ok = false;
        if (problemsOut) problemsOut->insert(problemsOut->end(), problems.begin(), problems.end());
        return ok;
    };
    if (!tree.is_object()) {
        error("", "the level is not a JSON object");
        return finish(false);
    }

    // Starting from a copy means that a field Decode does not read, such as pitch, keeps its
    // present value.
    LevelData next = *this;  // filled completely, then swapped in

    // A missing key is recorded and gives null, and reading goes on, so one pass can report
    // several missing keys. The uses below therefore test the pointer first.
    auto member = [&](const ordered_json& object, const char* key, const std::string& pointer) -> const ordered_json* {
        auto it = object.find(key);
        if (it == object.end()) {
            error(pointer, fmt::format("the key \"{}\" is missing", key));
            return nullptr;
        }
        return &*it;
    };
    // A value that is present but not a string becomes empty text without a problem being
    // recorded; only a missing key is an error.
    auto text = [](const ordered_json* v) { return v && v->is_string() ? v->get<std::string>() : std::string{}; };

    const ordered_json* actions = member(tree, K::key_actions, "");
    const ordered_json* path = member(tree, K::key_pathData, "");
    const ordered_json* settings = member(tree, K::key_settings, "");

    next.levelEvents.clear();
    std::vector<size_t> actionIndex;  // of each decoded event, for the tempo check's pointer
    if (actions && !actions->is_array()) error("/actions", "\"actions\" must be an array");
    if (actions && actions->is_array()) {
        next.levelEvents.reserve(actions->size());
        for (size_t i = 0; i < actions->size(); ++i) {
            LevelEvent e;
            // An action that fails has already added its own error, so the level will be refused.
            // The loop still goes on to collect the problems of the remaining actions, and from
            // then on positions in levelEvents no longer match those in the file: if action 1
            // fails, event 1 comes from action 2.
            if (e.Decode((*actions)[i], "/actions/" + std::to_string(i), problems, registry)) {
                next.levelEvents.push_back(std::move(e));
                actionIndex.push_back(i);
            }
        }
    }
    if (path) next.pathData = text(path);

    // Stays false when the tempo is missing or refused. The SetSpeed check at the end is then
    // skipped, as it would have no valid tempo to measure against.
    bool bpmRead = false;
    if (settings && !settings->is_object()) error("/settings", "\"settings\" must be an object");
    if (settings && settings->is_object()) {
        const ordered_json& s = *settings;
        auto sp = [](const char* key) { return std::string("/settings/") + key; };
        const ordered_json* song = member(s, K::key_songFilename, "/settings");
        const ordered_json* author = member(s, K::key_author, "/settings");
        const ordered_json* songName = member(s, K::key_song, "/settings");
        const ordered_json* artist = member(s, K::key_artist, "/settings");
        const ordered_json* bpm = member(s, K::key_bpm, "/settings");
        const ordered_json* volume = member(s, K::key_volume, "/settings");
        const ordered_json* offset = member(s, K::key_offset, "/settings");
        if (song) {
            next.songFilename = text(song);
            // This counts as a warning, so the level still loads, only without its song.
            if (!IsSafeSongFilename(next.songFilename)) {
                // The name comes from a shared file: never let it reach outside the level's folder.
                problems.push_back({LevelProblem::Severity::Warning, sp(K::key_songFilename),
                                    fmt::format("the song file name \"{}\" is not a bare file name; the song is treated as missing",
                                                next.songFilename)});
                engine::log::warningf("Song file name \"{}\" refused: not a bare file name", next.songFilename);
                next.songFilename.clear();
            }
        }
        if (author) next.author = text(author);
        if (songName) next.song = text(songName);
        if (artist) next.artist = text(artist);
        if (bpm) {
            // The value is narrowed to float before the check, so the number tested is exactly the
            // one that gets stored.
            float value = bpm->is_number() ? float(bpm->get<double>()) : std::numeric_limits<float>::quiet_NaN();
            if (!bpm->is_number()) error(sp(K::key_bpm), "\"bpm\" must be a number");
            else if (!TempoRange::IsPlayable(value)) error(sp(K::key_bpm), TempoRange::Refusal(K::key_bpm));
            else {
                next.bpm = value;
                bpmRead = true;
            }
        }
        // Fractions are rounded to the nearest whole number, with 2.5 giving 2 and 3.5 giving 4. A
        // null pointer is skipped because its missing key was reported earlier.
        auto int32 = [&](const ordered_json* v, const char* key, int32_t& out) {
            if (!v) return;
            double d = v->is_number() ? std::nearbyint(v->get<double>()) : std::numeric_limits<double>::quiet_NaN();
            if (v->is_number_integer()) {
                // Exact for integers beyond double precision too.
                int64_t i = v->is_number_unsigned() ? int64_t(std::min<uint64_t>(v->get<uint64_t>(), uint64_t(INT64_MAX)))
                                                    : v->get<int64_t>();
                // Clamping to one step beyond each end keeps a number that is too large out of
                // range: 3000000000 becomes 2147483648, which the test below still refuses.
                d = double(std::clamp<int64_t>(i, int64_t(INT32_MIN) - 1, int64_t(INT32_MAX) + 1));
            }
            // Written as a negated range test so that NaN, the mark for a value that is not a
            // number, is refused as well.
            if (!(d >= INT32_MIN && d <= INT32_MAX)) error(sp(key), fmt::format("\"{}\" must be a whole number in the 32-bit range", key));
            else out = int32_t(d);  // halves to even, as read by nearbyint
        };
        int32(volume, K::key_volume, next.volume);
        int32(offset, K::key_offset, next.offset);
    }

    // Every tempo change must keep the beat playable at the level's tempo.
    if (bpmRead)
        for (size_t k = 0; k < next.levelEvents.size(); ++k) {
            // This has to wait until the settings are read, because SpeedOf relates the event's
            // tempo to that of the level. An event without a float tempo is passed over.
            const LevelEvent& e = next.levelEvents[k];
            if (e.eventType != LevelEventType::SetSpeed) continue;
            const PropertyValue* v = e.get("beatsPerMinute");
            const float* to = v ? std::get_if<float>(v) : nullptr;
            if (to && !TempoRange::IsPlayable(next.bpm, TempoRange::SpeedOf(*to, next.bpm)))
                error("/actions/" + std::to_string(actionIndex[k]) + "/beatsPerMinute", TempoRange::Refusal("beatsPerMinute"));
        }

    // Up to this point the level itself is untouched, so returning here leaves it as it was.
    if (!finish(true)) return false;
    *this = std::move(next);
    return true;
}

}  // namespace Vorlo
