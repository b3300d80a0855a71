/*
 * Hands accepted addresses to a browser or a replacement opener, passes quit requests to the
 * current engine and describes the system in words. An address goes through isOpenableUrl first,
 * and what passes reaches the opener set by setUrlOpener or, without one, a spawned xdg-open. The
 * opener is the state shared here, and a mutex guards it.
 */
#include "platform/device.h"

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

extern char** environ;

namespace engine::device {
namespace {

std::mutex g_openerMutex;
std::function<bool(const std::string&)> g_opener;

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// True means that xdg-open was started, not that a page opened: its exit status is not looked at.
bool spawnXdgOpen(const std::string& url) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message is made from `rc` and not from
    // errno.
    int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log::warningf("Cannot open '{}' in the browser: xdg-open could not be started ({})", url, std::strerror(rc));
        return false;
    }
    // Reap it when it ends so no zombie stays behind; xdg-open returns quickly.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child has ended, so EINTR tries again.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

void vibrate(int) {}

bool isOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > 8192 || url.front() == '-') return false;
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;
    }
    // A bare scheme is refused: "mailto:" is 7 characters long, so something must follow it.
    if (startsWithNoCase(url, "mailto:")) return url.size() > 7;
    for (std::string_view scheme : {"http://", "https://"})
        if (startsWithNoCase(url, scheme)) return url.size() > scheme.size();
    return false;
}

bool openUrl(std::string_view url) {
    std::string u(url);
    if (!isOpenableUrl(url)) {
        log::warningf("Refused to open the address '{}': only http, https and mailto addresses are opened", u);
        return false;
    }
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard lock(g_openerMutex);
        // Copied under the lock and called outside it, so an opener may itself call setUrlOpener
        // without a deadlock.
        opener = g_opener;
    }
    return opener ? opener(u) : spawnXdgOpen(u);
}

void setUrlOpener(std::function<bool(const std::string&)> opener) {
    std::lock_guard lock(g_openerMutex);
    g_opener = std::move(opener);
}

void quit(int exitCode) {
    if (Engine* e = Engine::current()) e->quit(exitCode);
}

std::string platformName() { return SDL_GetPlatform(); }

std::string osDescription() {
    std::string pretty;
    if (auto text = files::readText("/etc/os-release")) {
        std::string_view t = *text;
        size_t at = t.find("PRETTY_NAME=");
        // The key must begin a line, so a longer key that merely ends in PRETTY_NAME is not taken
        // for it.
        if (at != std::string_view::npos && (at == 0 || t[at - 1] == '\n')) {
            std::string_view v = t.substr(at + 12);
            v = v.substr(0, v.find('\n'));
            // Quotes go only as a matching pair: "Debian" in double quotes becomes Debian, while a
            // lone quote stays.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            pretty = std::string(v);
        }
    }
    std::string kernel;
    struct utsname u {};
    if (::uname(&u) == 0) kernel = fmt::format("{} {} {} {}", u.sysname, u.release, u.version, u.machine);
    // Either half may be missing; with neither, the platform's name is the answer.
    if (pretty.empty()) return kernel.empty() ? platformName() : kernel;
    return kernel.empty() ? pretty : pretty + "; " + kernel;
}

}  // namespace engine::device
