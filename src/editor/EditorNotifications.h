// The editor's notifications: short texts that slide in from the left, stay a moment
// and slide back. They queue: one asked for while another shows waits for its turn
// (a failure is never lost behind a success), and the same text twice in a row while
// it is still showing or waiting shows once. Time passes only while the window has
// the focus, so nobody misses one while looking elsewhere.
#pragma once

#include <deque>
#include <string>

namespace Vorlo {

class EditorNotifications {
public:
    /// Seconds: sliding in, standing, sliding out.
    static constexpr double kIn = 0.75, kStand = 0.75, kOut = 0.75;
    /// Horizontal place of the label: hidden and shown.
    static constexpr float kHiddenX = -135, kShownX = 165;

    enum class Kind { Info, Failure };
    void Show(std::string text, Kind kind = Kind::Info);
    /// Advances the showing notification by `dt` seconds (none while unfocused).
    void Advance(double dt, bool focused);

    bool showing() const { return !queue_.empty(); }
    const std::string& text() const;
    Kind kind() const;
    /// x of the label now (kHiddenX … kShownX), following the slide's eases.
    float x() const;
    size_t waiting() const { return queue_.empty() ? 0 : queue_.size() - 1; }

private:
    struct Entry {
        std::string text;
        Kind kind;
    };
    std::deque<Entry> queue_;
    double t_ = 0;
};

}  // namespace Vorlo
