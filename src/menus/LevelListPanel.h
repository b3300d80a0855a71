// The world map's list of one world's levels: a panel over the map with the world's
// levels in a row, entered as they are (normal), as a speed trial or in practice, and
// the replays of the chosen level. Left and Right choose the level, Up and Down the
// mode, Space or Enter plays, R lists the replays, Escape or Tab closes the panel.
// A level whose scene the game lacks is shown dimmed and cannot be entered.
#pragma once

#include "menus/ReplayList.h"  // the replay list it opens, and the engine names both use

#include <memory>

class LevelListPanel {
public:
    enum class Mode { Normal = 0, SpeedTrial = 1, Practice = 2 };
    struct Cell {
        int levelIndex = 0;  ///< in GCNS::levelScenes
        bool available = false;
        engine::UIImage* box = nullptr;
        engine::UIText* label = nullptr;
    };
    using Watch = ReplayList::Watch;

    /// Builds the (hidden) panel on a canvas of its own in the scene of `owner`.
    LevelListPanel(engine::GameObject& owner, Watch watch);
    ~LevelListPanel();

    /// Shows the levels of `world` (zero-based); `speedTrials` offers the speed-trial mode.
    void Open(int world, bool speedTrials);
    void Close();
    bool open() const { return open_; }
    int world() const { return world_; }
    const std::vector<Cell>& cells() const { return cells_; }
    int selected() const { return selected_; }
    Mode mode() const { return mode_; }
    ReplayList* replays() const { return replays_.get(); }

    void Move(int step);
    void ChangeMode(int step);
    /// Enters the chosen level in the chosen mode; false when it cannot be entered.
    bool EnterSelected();
    /// Reads this frame's keys; returns true when the panel closed or travel began.
    bool Update();

private:
    void refresh();
    engine::GameObject* panel_ = nullptr;
    engine::GameObject* shade_ = nullptr;
    engine::UIText* heading_ = nullptr;
    engine::UIText* status_ = nullptr;
    engine::UIText* modeText_ = nullptr;
    std::vector<Cell> cells_;
    std::unique_ptr<ReplayList> replays_;
    int world_ = 0;
    int selected_ = 0;
    Mode mode_ = Mode::Normal;
    bool speedTrials_ = false;
    bool open_ = false;
    bool entered_ = false;
};
