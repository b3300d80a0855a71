/*
 * Turns a text of press times into a sorted list, giving up at the first bad line. The file reader
 * checks kind and size before loading the whole file, then passes the text on with its path as the
 * name used in errors. Check ok before using times, which after an error can still hold the values
 * parsed so far.
 */
#include "core/PressTimes.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

PressTimesResult ParsePressTimes(std::string_view text, const std::string& fileName) {
    PressTimesResult r;
    int line = 0;
    size_t pos = 0;
    // With <=, empty text still makes one pass over an empty line, which is skipped, so it gives
    // ok with no times.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view s = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        if (s.empty() || s.front() == '#') continue;
        double t = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), t);
        // The number must fill the whole line, so "2.4s" is rejected. from_chars also accepts
        // "inf" and "nan", hence the finite check.
        if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(t)) {
            r.error = fmt::format("{}:{}: \"{}\" is not a time in seconds", fileName, line, s.substr(0, 40));
            return r;
        }
        // Checked after parsing, so blank lines and comments do not count towards the limit.
        if (r.times.size() >= kMaxPressTimes) {
            r.error = fmt::format("{}:{}: more than {} presses", fileName, line, kMaxPressTimes);
            return r;
        }
        r.times.push_back(t);
    }
    std::sort(r.times.begin(), r.times.end());
    r.ok = true;
    return r;
}

PressTimesResult ReadPressTimesFile(const std::string& path) {
    PressTimesResult r;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        r.error = fmt::format("{}: not a readable file", path);
        return r;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxPressTimesBytes) {
        r.error = fmt::format("{}: too big for a press-times file (at most {} bytes)", path, kMaxPressTimesBytes);
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(size, '\0');
    in.read(text.data(), std::streamsize(size));
    if (!in && !in.eof()) {
        r.error = fmt::format("{}: cannot be read", path);
        return r;
    }
    // A file that shrank since its size was taken ends early; this drops the unfilled zero bytes,
    // which would otherwise be parsed as text.
    text.resize(size_t(in.gcount()));
    return ParsePressTimes(text, path);
}
