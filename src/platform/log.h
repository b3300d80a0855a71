// Logging: info / warning / error lines to stderr and to the log file.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace log {

/// Writes one message. The text is written as given (the game's messages are exact texts).
void write(LogLevel level, std::string_view message);

inline void info(std::string_view m) { write(LogLevel::Info, m); }
inline void warning(std::string_view m) { write(LogLevel::Warning, m); }
inline void error(std::string_view m) { write(LogLevel::Error, m); }

template <class... A> void infof(fmt::format_string<A...> f, A&&... a) { info(fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void warningf(fmt::format_string<A...> f, A&&... a) { warning(fmt::format(f, std::forward<A>(a)...)); }
template <class... A> void errorf(fmt::format_string<A...> f, A&&... a) { error(fmt::format(f, std::forward<A>(a)...)); }

/// Also appends every message to this file (created if missing). Empty path: no file.
/// Returns false when the file cannot be opened (messages then go to stderr only).
bool setFile(const std::string& path);
/// Silences stderr (the file, if any, still gets every line). Tests use it to keep output short.
void setQuiet(bool quiet);

/// A sink sees every message after it is written; returns an id for removeSink.
/// Tests use it to check that a warning was given.
int addSink(std::function<void(LogLevel, std::string_view)> sink);
void removeSink(int id);

/// Records every message while alive (for tests).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    /// Number of captured messages of `level` containing `needle`.
    int count(LogLevel level, std::string_view needle = {}) const;
    const std::vector<std::pair<LogLevel, std::string>>& messages() const { return messages_; }

private:
    int id_;
    std::vector<std::pair<LogLevel, std::string>> messages_;
};

}  // namespace log
}  // namespace engine
