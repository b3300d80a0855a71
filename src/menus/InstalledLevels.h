// The list of installed levels ($XDG_DATA_HOME/vorlo/levels/NAME/, put there by
// `vorlo import` or by opening a pack): a scene of its own, reached from the level
// select with L. One row per level with its title, artist, author, length and
// difficulty score; Up and Down choose, Enter or Space plays, P practises, E opens it
// in the editor, Delete asks and a second Delete removes it, Escape goes back.
//
// Reading the folders and acting on a level are the game's (InstalledLevelsServices),
// so this scene only shows and chooses.
#pragma once

#include "platform/object.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Scene;
class UIImage;
class UIText;
}  // namespace engine

struct InstalledLevel {
    std::string name;       ///< its folder's name
    std::string folder;     ///< the folder
    std::string levelFile;  ///< the .vorlo inside it
    std::string title, artist, author;
    double seconds = 0;     ///< from the first press to the last, at speed 1
    double difficulty = 0;  ///< the difficulty score (core/LevelDifficulty.h)
};

struct InstalledLevelsServices {
    enum class Open { Play, Practise, Edit };
    /// The installed levels, sorted by title.
    std::function<std::vector<InstalledLevel>()> list;
    /// Plays, practises or edits a level; false with the reason in `error`.
    std::function<bool(const InstalledLevel&, Open, std::string& error)> open;
    /// Removes a level's folder; false with the reason in `error`.
    std::function<bool(const InstalledLevel&, std::string& error)> remove;
};

class scnInstalledLevels : public engine::Component {
public:
    static constexpr const char* kSceneName = "scnInstalledLevels";
    static constexpr size_t kRowsShown = 8;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;

    InstalledLevelsServices services;
    // Built by BuildInstalledLevels.
    engine::UIText* message = nullptr;
    std::vector<engine::UIImage*> rowBoxes;
    std::vector<engine::UIText*> rowTexts;

    const std::vector<InstalledLevel>& levels() const { return levels_; }
    size_t selected() const { return selected_; }
    /// A delete waits for its second press.
    bool askingToDelete() const { return asking_; }

    /// "1:05", "12:30".
    static std::string LengthText(double seconds);

private:
    void reload();
    void refresh();
    void say(const std::string& text, bool warning);
    void act(InstalledLevelsServices::Open how);
    void deleteSelected();

    std::vector<InstalledLevel> levels_;
    size_t selected_ = 0;
    bool asking_ = false;
    bool left_ = false;
};

/// Builds the scene: camera, heading, rows, message and key hint.
void BuildInstalledLevels(engine::Scene& scene, InstalledLevelsServices services);
