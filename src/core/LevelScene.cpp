/*
 * Turns a level scene's JSON into a LevelSceneData and a list of problems with text positions. The
 * file reader checks the size and loads the bytes, the text reader parses them, and decode() walks
 * the tree with tables of known members. Problems are first recorded under JSON pointers and only
 * afterwards turned into lines and columns. Each stage fills a local record and moves it to the
 * caller's only when no error was found. The command-line check builds on the file reader and adds
 * a lookup in the song list.
 */
#include "core/LevelScene.h"
#include "base/DataFolders.h"

#include "level/TempoRange.h"
#include "platform/json_lenient.h"
#include "platform/log.h"
#include "platform/render/rich_text.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <map>

namespace {

using Json = nlohmann::ordered_json;
using Severity = Vorlo::LevelProblem::Severity;

/// Largest level scene file read (bytes).
constexpr size_t kMaxSceneBytes = size_t(8) << 20;

// Decodes one object's members by name, collecting problems with JSON pointers.
class Decoder {
public:
    // Refers to the caller's list, which has to outlive the decoder. The readers made below
    // capture the decoder itself, so they must not outlive it either.
    std::vector<Vorlo::LevelProblem>& problems;

    // Only records the problem; decoding goes on, so one pass can report several mistakes.
    void error(const std::string& pointer, std::string message) {
        problems.push_back({Severity::Error, pointer, std::move(message)});
    }
    void warning(const std::string& pointer, std::string message) {
        problems.push_back({Severity::Warning, pointer, std::move(message)});
    }

    // One member: its pointer and how to decode its value.
    struct Member {
        // The pointer is kept, not the text, so keys should be literals or otherwise live as long
        // as the member.
        const char* key;
        std::function<void(const Json& value, const std::string& pointer)> read;
    };

    /// Decodes an object: every member known here is read; others get a warning.
    void object(const Json& obj, const std::string& pointer, const std::vector<Member>& members) {
        if (!obj.is_object()) {
            error(pointer, "must be an object");
            return;
        }
        // Walks the keys in the file, not the table, so an absent member is no error here and its
        // field keeps its default. Required members are tracked by flags in decode().
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            // The pointer gains one step per level, as in "/controller/solomargin", and is later
            // used to find the position in the text.
            std::string p = pointer + "/" + engine::jsonPointerToken(it.key());
            bool known = false;
            for (const Member& m : members)
                if (it.key() == m.key) {
                    m.read(it.value(), p);
                    known = true;
                    break;
                }
            if (!known) warning(p, fmt::format("unknown setting \"{}\" is ignored", it.key()));
        }
    }

    // The reader holds a reference to `out`, so the record must still exist when it runs. A value
    // of the wrong type leaves the field as it was.
    Member boolean(const char* key, bool& out) {
        return {key, [this, &out, key](const Json& v, const std::string& p) {
                    if (v.is_boolean()) out = v.get<bool>();
                    else error(p, fmt::format("\"{}\" must be true or false", key));
                }};
    }
    // Stays empty when the member is absent or wrong, which keeps "not set" apart from an explicit
    // false.
    Member optBoolean(const char* key, std::optional<bool>& out) {
        return {key, [this, &out, key](const Json& v, const std::string& p) {
                    if (v.is_boolean()) out = v.get<bool>();
                    else error(p, fmt::format("\"{}\" must be true or false", key));
                }};
    }
    Member text(const char* key, std::string& out) {
        return {key, [this, &out, key](const Json& v, const std::string& p) {
                    if (v.is_string()) out = v.get<std::string>();
                    else error(p, fmt::format("\"{}\" must be a text", key));
                }};
    }
    /// A finite number within [lo, hi]; `positive` also refuses 0.
    Member number(const char* key, float& out, double lo, double hi, bool positive = false) {
        return {key, [this, &out, key, lo, hi, positive](const Json& v, const std::string& p) {
                    if (!v.is_number()) return error(p, fmt::format("\"{}\" must be a number", key));
                    double d = v.get<double>();
                    // The range is tested on the double, before narrowing to float. Finiteness
                    // needs its own test because every comparison with NaN is false and would let
                    // it through. For the pitch, from 0 to 8 and positive, 0 is refused and 0.01
                    // accepted.
                    if (!std::isfinite(d) || d < lo || d > hi || (positive && d <= 0))
                        return error(p, fmt::format("\"{}\" is {}, but must be {} {} and at most {}", key, v.dump(),
                                                    positive ? "above" : "at least", lo, hi));
                    out = float(d);
                }};
    }
    /// A tempo whose beat the song clock can play (TempoRange).
    Member tempo(const char* key, float& out) {
        return {key, [this, &out, key](const Json& v, const std::string& p) {
                    if (!v.is_number()) return error(p, fmt::format("\"{}\" must be a number", key));
                    // Narrowed first, so the value tested is exactly the one stored.
                    const float f = float(v.get<double>());
                    if (!Vorlo::TempoRange::IsPlayable(f)) return error(p, Vorlo::TempoRange::Refusal(key));
                    out = f;
                }};
    }
    Member optNumber(const char* key, std::optional<float>& out, double lo, double hi) {
        return {key, [this, &out, key, lo, hi](const Json& v, const std::string& p) {
                    float f = 0;
                    // number() reports failure only by adding a problem, so an unchanged count
                    // means success. A camera turn of 4000 exceeds 3600, adds one problem and
                    // leaves the optional empty instead of holding the placeholder 0.
                    size_t before = problems.size();
                    number(key, f, lo, hi).read(v, p);
                    if (problems.size() == before) out = f;
                }};
    }
    Member integer(const char* key, int& out, int64_t lo, int64_t hi) {
        return {key, [this, &out, key, lo, hi](const Json& v, const std::string& p) {
                    // A number written with a fraction, such as 3.0, is not an integer to the JSON
                    // library and is refused too.
                    if (!v.is_number_integer()) return error(p, fmt::format("\"{}\" must be a whole number", key));
                    // Read as 64 bits so that 5000000000 fails the range test instead of being cut
                    // down to an int that might pass it.
                    int64_t n = v.get<int64_t>();
                    if (n < lo || n > hi)
                        return error(p, fmt::format("\"{}\" is {}, but must be from {} to {}", key, n, lo, hi));
                    // Loses nothing as long as the limits fit an int, as those passed in this file
                    // do.
                    out = int(n);
                }};
    }
    /// A colour written "#rrggbb" or "#rrggbbaa".
    Member colour(const char* key, engine::Color& out) {
        return {key, [this, &out, key](const Json& v, const std::string& p) {
                    const std::string t = v.is_string() ? v.get<std::string>() : std::string();
                    // The length and "#" are tested before parsing, so other notations are refused
                    // whatever parseColor() takes: "#rrggbb" has 7 characters, "#rrggbbaa" has 9.
                    // A value that is not text becomes an empty string, which fails on length
                    // before t[0] is read.
                    const std::optional<engine::Color> c =
                        (t.size() == 7 || t.size() == 9) && t[0] == '#' ? engine::parseColor(t) : std::nullopt;
                    if (c) out = *c;
                    else error(p, fmt::format("\"{}\" must be a colour written \"#rrggbb\" or \"#rrggbbaa\"", key));
                }};
    }
    Member optInteger(const char* key, std::optional<int>& out, int64_t lo, int64_t hi) {
        return {key, [this, &out, key, lo, hi](const Json& v, const std::string& p) {
                    int n = 0;
                    // Works by the same count of problems as optNumber().
                    size_t before = problems.size();
                    integer(key, n, lo, hi).read(v, p);
                    if (problems.size() == before) out = n;
                }};
    }
};

// One checker for the whole process; while it is null, decode() skips the scenery check.
SceneryChecker sceneryChecker = nullptr;

// Warnings do not count, so a scene whose only problem is an unknown setting still loads.
bool hasError(const std::vector<Vorlo::LevelProblem>& problems) {
    for (auto& p : problems)
        if (p.severity == Severity::Error) return true;
    return false;
}

// Runs in two steps: first every member is read by itself, then, only if that gave no error, the
// parts that depend on the path are checked against it.
void decode(const Json& root, LevelSceneData& d, std::vector<Vorlo::LevelProblem>& problems) {
    Decoder dec{problems};
    // Decoder::object() says nothing about absent members, so these flags record that the required
    // ones were met.
    bool sawVersion = false, sawPath = false;
    auto levelMaker = [&](const Json& v, const std::string& p) {
        dec.object(v, p,
                   {{"leveldata",
                     [&](const Json& s, const std::string& sp) {
                         // Set before the value is read, so a path of the wrong type gives one
                         // error and not a second one saying it is missing.
                         sawPath = true;
                         dec.text("leveldata", d.leveldata).read(s, sp);
                     }},
                    dec.text("caption", d.caption), dec.number("addoffset", d.addoffset, -60, 600),
                    dec.tempo("bpm", d.bpm), dec.number("pitch", d.pitch, 0, 8, true),
                    dec.number("volume", d.volume, 0, 4)});
    };
    auto controller = [&](const Json& v, const std::string& p) {
        ControllerSettings& c = d.controller;
        dec.object(v, p,
                   {dec.boolean("gameworld", c.gameworld), dec.boolean("isbosslevel", c.isbosslevel),
                    dec.boolean("issololevel", c.issololevel), dec.boolean("forceNoCountdown", c.forceNoCountdown),
                    dec.boolean("gifMaking", c.gifMaking), dec.boolean("isbigtiles", c.isbigtiles),
                    dec.boolean("disableDebounce", c.disableDebounce), dec.number("solomargin", c.solomargin, 1, 180),
                    dec.integer("customCheckpoint", c.customCheckpoint, 0, 1 << 24),
                    dec.colour("goldTextColor", c.goldTextColor)});
    };
    auto floors = [&](const Json& v, const std::string& p) {
        if (!v.is_array()) return dec.error(p, "\"floors\" must be a list");
        for (size_t i = 0; i < v.size(); ++i) {
            // A fresh record for each entry, so nothing carries over from the floor before.
            LevelSceneFloor f;
            bool sawSeq = false;
            std::string fp = p + "/" + std::to_string(i);
            dec.object(v[i], fp,
                       {{"seqID",
                         [&](const Json& s, const std::string& sp) {
                             sawSeq = true;
                             dec.integer("seqID", f.seqID, 0, 1 << 24).read(s, sp);
                         }},
                        dec.optBoolean("ischeckpoint", f.ischeckpoint),
                        dec.optNumber("rotatecamera", f.rotatecamera, -3600, 3600),
                        dec.optBoolean("isLandable", f.isLandable), dec.optBoolean("isspecial", f.isspecial),
                        dec.optInteger("sfxnum", f.sfxnum, -1, 63)});
            // An entry that is not an object has already been reported, so it gets no second error
            // for its seqID.
            if (v[i].is_object() && !sawSeq) dec.error(fp, "a floor entry needs its \"seqID\"");
            // Added even when the entry has errors, which keeps index i here equal to "/floors/i"
            // in the file; the check against the path relies on that.
            d.floors.push_back(f);
        }
    };
    dec.object(root, "",
               {{"vorloLevelScene",
                 [&](const Json& v, const std::string& p) {
                     sawVersion = true;
                     // The integer test comes first because get() is only meaningful on a number.
                     if (!v.is_number_integer() || v.get<int64_t>() != LevelSceneData::kFormatVersion)
                         dec.error(p, fmt::format("\"vorloLevelScene\" must be {} (the format version this game reads)",
                                                  LevelSceneData::kFormatVersion));
                 }},
                {"levelMaker", levelMaker},
                {"song",
                 [&](const Json& v, const std::string& p) {
                     dec.text("song", d.song).read(v, p);
                     // An empty name means no song, so it skips the name check, which would refuse
                     // it. A value that is not text was already reported by the line above.
                     if (v.is_string() && !d.song.empty() && !IsSafeContentName(d.song))
                         dec.error(p, fmt::format("\"song\" must be a plain song name, not \"{}\"", d.song));
                 }},
                {"controller", controller},
                dec.integer("colourScheme", d.colourScheme, 0, 63),
                {"floors", floors},
                {"objects", [&](const Json& v, const std::string&) { d.objects = std::make_shared<const Json>(v); }}});
    // Decoder::object() has already reported a root that is not an object; the two messages below
    // would only add noise.
    if (!root.is_object()) return;
    if (!sawVersion) dec.error("", "the file is not a level scene: \"vorloLevelScene\" is missing");
    if (!sawPath) dec.error("", "the level scene has no path: \"levelMaker\" needs \"leveldata\"");
    // With an error the path may be absent and a seqID may still be its default 0, so checking
    // floors against the path would give misleading messages.
    if (hasError(problems)) return;
    // Floors named must exist on the path.
    const size_t n = d.floorCount();
    // seqID was already limited to 0 or more, so the cast to size_t cannot wrap. On a path of 10
    // floors, 9 passes and 10 is reported as outside 0 to 9.
    for (size_t i = 0; i < d.floors.size(); ++i)
        if (size_t(d.floors[i].seqID) >= n)
            dec.error("/floors/" + std::to_string(i) + "/seqID",
                      fmt::format("floor {} is not on the path, which has floors 0 to {}", d.floors[i].seqID, n - 1));
    // Runs even if the loop above found errors, so floor and scenery problems appear together.
    if (d.objects && sceneryChecker) sceneryChecker(*d.objects, n, problems);
}

}  // namespace

void SetSceneryChecker(SceneryChecker checker) { sceneryChecker = checker; }

size_t LevelSceneData::floorCount() const { return Vorlo::CountFloors(leveldata); }

bool IsSafeContentName(std::string_view name) {
    // The empty test must stay first, because front() needs at least one character.
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name) {
        // Plain ranges, not isalnum(), keep the answer independent of the locale. Slashes, colons,
        // spaces and the bytes of non-ASCII letters all fail, so a name cannot contain a path
        // separator.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

bool IsLevelSceneFile(std::string_view path) {
    // A bare ".json" is exactly 5 characters and does not count. The comparison is case-sensitive,
    // so "1-1.JSON" is not a level scene either.
    return path.size() > 5 && path.substr(path.size() - 5) == ".json";
}

Vorlo::LevelFileResult ReadLevelSceneText(std::string_view text, const std::string& fileName, LevelSceneData& out) {
    Vorlo::LevelFileResult result;
    engine::LenientJsonOptions options;
    // Needed for offsetOf() below to place each problem in the text.
    options.recordPositions = true;
    options.maxBytes = kMaxSceneBytes;
    auto parsed = engine::parseLenientJson(text, options);
    if (!parsed) {
        result.problems.push_back({Severity::Error, parsed.error.position, parsed.error.message});
    } else {
        LevelSceneData d;
        // The name does not come from the text, so it is carried over before the whole record is
        // replaced on success.
        d.name = out.name;
        std::vector<Vorlo::LevelProblem> problems;
        decode(*parsed.value, d, problems);
        for (const Vorlo::LevelProblem& p : problems) {
            engine::TextPosition where{};
            // A pointer without a known offset leaves the default position.
            if (auto offset = parsed.offsetOf(p.pointer)) where = engine::textPositionOf(text, *offset);
            result.problems.push_back({p.severity, where, p.message});
        }
        result.ok = !hasError(problems);
        if (result.ok) out = std::move(d);
    }
    // Problems arrive in decoding order, with missing members and floor checks last, so they are
    // put in file order. The sort is stable, so problems at the same position keep the order they
    // were found in.
    std::stable_sort(result.problems.begin(), result.problems.end(), [](const auto& a, const auto& b) {
        return std::pair(a.position.line, a.position.column) < std::pair(b.position.line, b.position.column);
    });
    // The summary takes the first error in file order and skips warnings; without an error it
    // stays empty.
    for (const Vorlo::LevelFileProblem& p : result.problems)
        if (p.severity == Severity::Error) {
            result.summary = fmt::format("{}: {}", fileName, p.describe());
            break;
        }
    return result;
}

Vorlo::LevelFileResult ReadLevelSceneFile(const std::string& path, LevelSceneData& out) {
    auto fail = [&](const std::string& message) {
        Vorlo::LevelFileResult r;
        r.problems.push_back({Severity::Error, {}, message});
        r.summary = fmt::format("{}: {}", path, message);
        return r;
    };
    // The error_code overloads report a missing or unreadable file through `ec` instead of
    // throwing.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return fail("is a folder, not a level scene");
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail(fmt::format("cannot be read ({})", ec.message()));
    // Tested before the buffer is allocated; the text reader applies the same limit again for text
    // that did not come through here.
    if (size > kMaxSceneBytes) return fail(fmt::format("is {} bytes long; a level scene may have at most {}", size, kMaxSceneBytes));
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::string text(size, '\0');
    in.read(text.data(), std::streamsize(size));
    // Cuts off the zero bytes left over if fewer bytes were read than the size promised.
    text.resize(size_t(in.gcount()));
    LevelSceneData d;
    // "content/levels/1-1.json" gives the name "1-1".
    d.name = std::filesystem::path(path).stem().string();
    auto r = ReadLevelSceneText(text, path, d);
    if (r.ok) out = std::move(d);
    return r;
}

int RunLevelSceneCheck(const std::string& path, std::ostream& out) {
    LevelSceneData d;
    d.name = std::filesystem::path(path).stem().string();
    Vorlo::LevelFileResult r = ReadLevelSceneFile(path, d);
    // After a failed read the record was not filled, so there is no song to look up.
    if (r.ok && !d.song.empty()) {
        // The song must be one the build renders.
        std::ifstream in(DataFolders::content() / "songs" / "songs.json", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto songs = engine::parseLenientJson(text);
        // The order matters: each test guards the next. A missing or unparsable song list also
        // ends as "not known", so the song is then reported as not built in.
        bool known = songs && songs.value->contains("songs") && (*songs.value)["songs"].contains(d.song);
        if (!known) r.problems.push_back({Severity::Error, {}, fmt::format("there is no built-in song \"{}\"", d.song)});
    }
    // Goes by the list, not by r.ok: an unknown song leaves r.ok true, and a lone warning also
    // makes the result 1.
    if (r.problems.empty()) {
        out << fmt::format("{}: ok: level scene \"{}\", {} floors, {} bpm, song {}\n", path, d.name, d.floorCount(),
                           d.bpm, d.song.empty() ? std::string("none") : "\"" + d.song + "\"");
        return 0;
    }
    for (const Vorlo::LevelFileProblem& p : r.problems) {
        const char* kind = p.severity == Severity::Error ? "error" : "warning";
        // Problems about the file as a whole, such as one that cannot be opened, have no line and
        // are printed without a position.
        if (p.position.line > 0) out << fmt::format("{}:{}:{}: {}: {}\n", path, p.position.line, p.position.column, kind, p.message);
        else out << fmt::format("{}: {}: {}\n", path, kind, p.message);
    }
    return 1;
}
