// The level select's list of one level's replays: a panel over the grid, newest
// first, one row per replay with its date, accuracy and result. Up and Down choose,
// Space or Enter watches the chosen one, R or Escape closes the list.
#pragma once

#include "progress/ReplayStore.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class UIImage;
class UIText;
}  // namespace engine

class ReplayList {
public:
    static constexpr size_t kRowsShown = 8;

    using Watch = std::function<bool(const Replay&, std::string& error)>;
    /// Builds the (hidden) panel on `canvas`; `watch` starts a replay (unset: none can be).
    ReplayList(engine::GameObject& canvas, Watch watch);

    /// Shows the replays of `level` (`title` is its shown name).
    void Open(const std::string& level, const std::string& title);
    void Close();
    bool open() const { return open_; }
    const std::vector<ReplayStore::Entry>& entries() const { return entries_; }
    size_t selected() const { return selected_; }

    /// Reads this frame's keys; returns true when a replay was started.
    bool Update();
    /// Starts the chosen replay; false (the reason shown) when it cannot be played.
    bool WatchSelected();

private:
    void refresh();

    engine::GameObject* panel_ = nullptr;
    engine::UIText* heading_ = nullptr;
    engine::UIText* message_ = nullptr;
    std::vector<engine::UIImage*> rowBoxes_;
    std::vector<engine::UIText*> rowTexts_;
    std::vector<ReplayStore::Entry> entries_;
    size_t selected_ = 0;
    bool open_ = false;
    Watch watch_;
};
