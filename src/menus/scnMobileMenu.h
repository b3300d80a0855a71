// Thin stand-in for the world menu and the world map, which are not built yet: the
// level select shows the worlds as rows of level cells, chosen with the arrow keys
// or the mouse and entered with Space, Enter or a click. Tab changes the mode
// (normal, speed trial, practice). A level whose scene is not built yet is shown
// dimmed and cannot be entered.
//
// Entering a level travels like a menu portal: GoToLevel (or GoToLevelSpeedTrial)
// with the level's name, through the wipe and the loading scene. In an autoplayed
// run the menu enters the selected level by itself after a moment.
#pragma once

#include "platform/object.h"
#include "progress/Replay.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class UIImage;
class UIText;
}  // namespace engine

class ReplayList;

class scnMobileMenu : public engine::Component {
public:
    enum class Mode { Normal = 0, SpeedTrial = 1, Practice = 2 };

    struct Cell {
        int levelIndex = 0;  ///< index in GCNS::levelScenes
        bool available = false;  ///< its scene is registered
        engine::UIImage* box = nullptr;
        engine::UIText* label = nullptr;
    };

    /// Seconds the menu shows before an autoplayed run enters the selected level.
    static constexpr double kAutoplayEnterAfter = 1.0;

    /// The scene's menu, or null.
    static scnMobileMenu* instance();

    /// Starts watching a replay (MenuServices::watchReplay); set by the scene's builder.
    std::function<bool(const Replay&, std::string& error)> watchReplay;

    void start() override;
    void update() override;
    void onDestroy() override;

    /// Moves the selection by rows and columns (kept inside the rows).
    void Move(int rowStep, int columnStep);
    /// Selects a level by its index in the level list; false when it has no cell.
    bool Select(int levelIndex);
    /// Enters the selected level; false when it cannot be entered.
    bool EnterSelected();
    void SetMode(Mode m);

    int selectedLevel() const;
    Mode mode() const { return mode_; }
    const std::vector<std::vector<Cell>>& rows() const { return rows_; }
    /// The list of the selected level's replays (R opens it).
    ReplayList* replays() const { return replays_.get(); }

    scnMobileMenu();
    ~scnMobileMenu() override;

private:
    void build();
    void refresh();
    void pointer();

    std::vector<std::vector<Cell>> rows_;
    int row_ = 0, column_ = 0;
    Mode mode_ = Mode::Normal;
    engine::UIText* status_ = nullptr;
    engine::UIText* modeText_ = nullptr;
    double shownSince_ = -1;
    bool entered_ = false;
    std::unique_ptr<ReplayList> replays_;
};
