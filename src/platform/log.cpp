/*
 * Sends each message to stderr, an optional file and any registered sinks, all held in one
 * process-wide state behind a mutex. Capture is built on the sinks: it registers one when
 * constructed and removes it when destroyed.
 */
#include "platform/log.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace engine::log {
namespace {

struct State {
    std::mutex mutex;
    FILE* file = nullptr;
    bool quiet = false;
    int nextId = 1;
    std::map<int, std::function<void(LogLevel, std::string_view)>> sinks;
};

State& state() {
    // Built on first use, so logging also works from initialisers of other static objects.
    static State s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "";
}

}  // namespace

void write(LogLevel level, std::string_view message) {
    State& s = state();
    std::vector<std::function<void(LogLevel, std::string_view)>> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (!s.quiet)
            std::fprintf(stderr, "%s: %.*s\n", prefix(level), int(message.size()), message.data());
        if (s.file) {
            std::fprintf(s.file, "%s: %.*s\n", prefix(level), int(message.size()), message.data());
            std::fflush(s.file);
        }
        // Copied so they can run after the lock is released; a sink may then log or remove itself
        // without deadlocking.
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(level, message);
}

bool setFile(const std::string& path) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    // Append mode keeps earlier contents. The old file is already closed, so a failed open leaves
    // no log file.
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "ae");
    return path.empty() || s.file != nullptr;
}

void setQuiet(bool quiet) {
    std::lock_guard lock(state().mutex);
    state().quiet = quiet;
}

int addSink(std::function<void(LogLevel, std::string_view)> sink) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Ids are not reused after removal.
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void removeSink(int id) {
    std::lock_guard lock(state().mutex);
    state().sinks.erase(id);
}

Capture::Capture() {
    id_ = addSink([this](LogLevel l, std::string_view m) { messages_.emplace_back(l, std::string(m)); });
}

Capture::~Capture() { removeSink(id_); }

int Capture::count(LogLevel level, std::string_view needle) const {
    int n = 0;
    for (auto& [l, m] : messages_)
        if (l == level && m.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace engine::log
