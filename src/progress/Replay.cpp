/*
 * Turns a replay into text and back, and wraps both ways in file access. The writer puts out a
 * version line, one key a line and then the press times; the parser takes the keys in whatever
 * order they come until "presses", which ends the keys and says how many times follow. A parse
 * hands over a complete replay or an error naming file and line, not a half-filled one. Level
 * names are compared here too, after level files are turned into absolute paths. A change to a
 * written line needs the matching change in the parser.
 */
#include "progress/Replay.h"

#include "platform/files.h"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <cmath>

namespace {

// Shortest text that reads back as the same double.
std::string num(double v) { return fmt::format("{}", v); }

// The whole text must be the number: "1.5x" stops early and is refused, and so is an empty value.
// from_chars also accepts "inf" and "nan", which would slip through later range checks written as
// "too big" tests, so isfinite turns them away here.
bool readDouble(std::string_view s, double& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

// A number too large for long long gives an error code rather than a wrapped value, so callers can
// check their own range on what comes back.
bool readInt(std::string_view s, long long& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

bool readFlag(std::string_view s, bool& out) {
    if (s != "0" && s != "1") return false;
    out = s == "1";
    return true;
}

// A text value: printable, one line, bounded.
bool readText(std::string_view s, std::string& out) {
    if (s.size() > 4096) return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    // Bytes from 0x80 up pass the loop above, so UTF-8 names survive; tabs and other control
    // characters do not.
    out = std::string(s);
    return true;
}

// Drops the "\r" of files saved with Windows line ends, so the rest of the parser need not know
// about them.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

}  // namespace

std::string FormatReplay(const Replay& r) {
    std::string out = fmt::format("vorlo-replay {}\n", Replay::kFormatVersion);
    out += fmt::format("game {}\nlevel {}\ncontent {}\ndate {}\n", r.gameVersion, r.level, r.contentHash, r.date);
    out += fmt::format("offset {}\nspeed {}\nstart {}\n", num(r.inputOffset), num(r.speed), r.startFloor);
    // Flags go out as 0 or 1 because fmt would print a bool as "true" or "false", which readFlag
    // refuses.
    out += fmt::format("practice {}\nperfectonly {}\n", int(r.practice), int(r.perfectOnly));
    // The floats widen to double exactly, so narrowing them again in ParseReplay gives the same
    // float.
    out += fmt::format("margins {} {} {}\n", num(r.marginCounted), num(r.marginPerfect), num(r.marginPure));
    out += fmt::format("result {}\naccuracy {}\npresses {}\n", r.won ? "won" : "failed", num(r.accuracy),
                       r.presses.size());
    // The times must stay last: once the parser has seen "presses" it reads no more keys.
    for (double t : r.presses) out += num(t) + "\n";
    return out;
}

ReplayReadResult ParseReplay(std::string_view text, const std::string& fileName) {
    ReplayReadResult res;
    Replay r;
    int line = 0;
    size_t pos = 0;
    auto fail = [&](const std::string& message) {
        res.error = fmt::format("{}:{}: {}", fileName, line, message);
        return res;
    };
    auto nextLine = [&](std::string_view& out) {
        // The test is "past the end", not "at the end": "a\n" gives "a", then one empty line at
        // position 2, and stops at 3. Callers therefore skip empty lines. The line count grows
        // only when a line is handed out, so an error at the end names the last line read.
        if (pos > text.size()) return false;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        out = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++line;
        return true;
    };

    std::string_view s;
    // The 13 characters include the space after the word. Because the line is already trimmed, a
    // bare "vorlo-replay" with no version also fails here.
    if (!nextLine(s) || s.substr(0, 13) != "vorlo-replay ") {
        line = 1;
        return fail("not a replay (it must start with \"vorlo-replay\")");
    }
    long long version = 0;
    if (!readInt(s.substr(13), version) || version < 1) return fail("the format version is not a number");
    if (version > Replay::kFormatVersion)
        return fail(fmt::format("made by a newer game (format {}, this one reads {})", version,
                                Replay::kFormatVersion));

    bool haveLevel = false, haveContent = false, haveResult = false;
    long long pressCount = -1;
    // Only a valid "presses" line makes the count zero or more and ends the loop; "presses 0" does
    // so too. A key given twice keeps its last value, and optional keys left out keep the defaults
    // of Replay.
    while (pressCount < 0) {
        if (!nextLine(s)) return fail("the presses are missing");
        if (s.empty() || s.front() == '#') continue;
        size_t sp = s.find(' ');
        std::string_view key = s.substr(0, sp);
        std::string_view value = sp == std::string_view::npos ? std::string_view() : trim(s.substr(sp + 1));
        const std::string bad = fmt::format("\"{}\" has a bad value", key);
        if (key == "game") {
            if (!readText(value, r.gameVersion)) return fail(bad);
        } else if (key == "level") {
            if (value.empty() || !readText(value, r.level)) return fail(bad);
            haveLevel = true;
        } else if (key == "content") {
            if (value.empty() || !readText(value, r.contentHash)) return fail(bad);
            haveContent = true;
        } else if (key == "date") {
            if (!readText(value, r.date)) return fail(bad);
        } else if (key == "offset") {
            if (!readDouble(value, r.inputOffset) || std::abs(r.inputOffset) > 10) return fail(bad);
        } else if (key == "speed") {
            if (!readDouble(value, r.speed) || !(r.speed >= 0.1 && r.speed <= 10)) return fail(bad);
        } else if (key == "start") {
            long long v = 0;
            if (!readInt(value, v) || v < 0 || v > 1'000'000) return fail(bad);
            r.startFloor = int(v);
        } else if (key == "practice") {
            if (!readFlag(value, r.practice)) return fail(bad);
        } else if (key == "perfectonly") {
            if (!readFlag(value, r.perfectOnly)) return fail(bad);
        } else if (key == "margins") {
            double m[3];
            std::string_view rest = value;
            for (double& x : m) {
                size_t cut = rest.find(' ');
                // With "60 45", the third round reads an empty text and fails; with "60 45 30 5",
                // the leftover "5" is caught after the loop.
                if (!readDouble(rest.substr(0, cut), x) || x <= 0 || x > 360) return fail(bad);
                rest = cut == std::string_view::npos ? std::string_view() : trim(rest.substr(cut + 1));
            }
            if (!rest.empty()) return fail(bad);
            r.marginCounted = float(m[0]);
            r.marginPerfect = float(m[1]);
            r.marginPure = float(m[2]);
        } else if (key == "result") {
            if (value != "won" && value != "failed") return fail(bad);
            r.won = value == "won";
            haveResult = true;
        } else if (key == "accuracy") {
            if (!readDouble(value, r.accuracy) || r.accuracy < 0 || r.accuracy > 10) return fail(bad);
        } else if (key == "presses") {
            if (!readInt(value, pressCount) || pressCount < 0) return fail(bad);
            // Checked before the reserve below, so a mistyped count cannot ask for more than
            // 1,000,000 doubles, about 8 MB.
            if (size_t(pressCount) > Replay::kMaxPresses)
                return fail(fmt::format("more than {} presses", Replay::kMaxPresses));
        }
        // Other keys come from a later version of this format and are read past.
    }
    if (!haveLevel) return fail("the level is missing");
    if (!haveContent) return fail("the level's content hash is missing");
    if (!haveResult) return fail("the result is missing");

    r.presses.reserve(size_t(pressCount));
    while (r.presses.size() < size_t(pressCount)) {
        if (!nextLine(s)) return fail(fmt::format("{} presses listed, {} found", pressCount, r.presses.size()));
        if (s.empty()) continue;
        double t = 0;
        if (!readDouble(s, t) || std::abs(t) > 1e7) return fail("a press time is not a number of seconds");
        // Equal times pass, since two presses may fall on the same moment; negative times pass
        // too.
        if (!r.presses.empty() && t < r.presses.back()) return fail("the press times go backwards");
        r.presses.push_back(t);
    }
    // Blank lines may follow, and the final newline from FormatReplay yields one itself.
    while (nextLine(s))
        if (!s.empty()) return fail("text after the last press");
    res.replay = std::move(r);
    return res;
}

std::string ReplayLevelName(const std::string& level) {
    const std::filesystem::path p(level);
    const std::string ext = p.extension().string();
    if (ext != ".vorlo" && ext != ".vorlopack") return level;
    std::error_code ec;
    // From /home/x, "a/../b.vorlo" becomes "/home/x/b.vorlo". Normalising works on the text alone,
    // so the file need not exist and links are not followed.
    std::filesystem::path abs = std::filesystem::absolute(p, ec);
    return ec ? level : abs.lexically_normal().string();
}

bool SameReplayLevel(const std::string& a, const std::string& b) { return ReplayLevelName(a) == ReplayLevelName(b); }

ReplayReadResult ReadReplayFile(const std::string& path) {
    ReplayReadResult res;
    std::optional<uint64_t> size = engine::files::size(path);
    if (!size) {
        res.error = fmt::format("{}: not a readable file", path);
        return res;
    }
    // Checked before the text is loaded; a file of exactly 33,554,432 bytes is still read.
    if (*size > Replay::kMaxBytes) {
        res.error = fmt::format("{}: too big for a replay (at most {} bytes)", path, Replay::kMaxBytes);
        return res;
    }
    std::string error;
    std::optional<std::string> text = engine::files::readText(path, &error);
    if (!text) {
        res.error = error;
        return res;
    }
    return ParseReplay(*text, path);
}

bool WriteReplayFile(const std::string& path, const Replay& r, std::string* error) {
    return engine::files::writeText(path, FormatReplay(r), error);
}
