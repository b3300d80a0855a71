// Device services: vibration, opening an address in the browser, quitting, and
// the names of the platform and the operating system.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine::device {

/// Vibrates for `milliseconds`. Desktops have nothing to vibrate: a no-op there.
void vibrate(int milliseconds);

/// Whether `url` may be handed to the browser: http, https or mailto, no control
/// characters or spaces, and nothing a program could take for an option.
bool isOpenableUrl(std::string_view url);

/// Opens `url` in the system browser by running xdg-open with the address as its
/// only argument (no shell is involved). Refused addresses and a missing xdg-open
/// return false with a warning.
bool openUrl(std::string_view url);

/// Replaces how openUrl opens an accepted address (tests; the headless host logs
/// instead of starting a browser). Null restores xdg-open.
void setUrlOpener(std::function<bool(const std::string&)> opener);

/// Asks the running engine to stop after this frame.
void quit(int exitCode = 0);

/// The platform's name as SDL reports it ("Linux", "Windows", "Mac OS X").
std::string platformName();

/// The operating system in words, e.g. "Debian GNU/Linux 12 (bookworm); Linux
/// 6.1.0-18-amd64 #1 SMP x86_64", from /etc/os-release and uname.
std::string osDescription();

}  // namespace engine::device
