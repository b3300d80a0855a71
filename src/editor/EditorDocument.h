// The level editor's document: the level being edited, its file, the edits a level
// maker makes to floors, events and settings, and their undo history.
//
// Floors and the path string. A path may hold modifier characters after a floor's
// direction character (speeds, twirls, portal digits), so floor k is not character
// k − 1: the document keeps a map from floors to the index of the character that
// creates each one, and every edit works through it, so edits and events stay on
// their floors whatever modifiers the path holds.
//
// History. Every user action is one step (a run of floors deleted at once too). A step
// keeps what the action changed, not the document: the piece of path replaced and its
// replacement, the events taken out (with their places) and added, the floors the later
// events moved by, one event's value, or the settings. Undo plays it backwards, redo
// forwards; there is no limit but memory, and a step on a big level costs what it
// changed. A new edit after an undo drops the steps that were undone.
//
// Nothing here touches a scene: the editor scene rebuilds the floor chain when
// chainVersion() changes, from the first floor whose path changed (pathChangedFrom()),
// so the model is tested and measured on its own.
#pragma once

#include "level/LevelData.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlo {

/// A run of floors with their events, as copied (events on floors counted from 0, the
/// run's first floor).
struct FloorClip {
    std::string path;
    std::vector<LevelEvent> events;
    int floors = 0;
    bool empty() const { return floors == 0; }
};

/// What a floor edit did: whether the document changed and the floor to select now
/// (−1: keep the selection).
struct FloorEdit {
    bool changed = false;
    int select = -1;
};

class EditorDocument {
public:
    EditorDocument();

    const LevelData& data() const { return data_; }
    /// The document's file; empty until it is saved or opened.
    const std::string& path() const { return path_; }

    // --- Floors
    /// Floors the path makes, floor 0 included.
    int floorCount() const;
    /// Index in the path of the character that creates floor k (1 ≤ k < floorCount()).
    size_t charOfFloor(int k) const;
    /// Index just past floor k's character and its modifiers (0 for floor 0).
    size_t endOfFloor(int k) const;
    /// The direction character that created floor k (for floor 0: 'R', the floor
    /// entered from the left).
    char directionOfFloor(int k) const;

    /// Compass angle (degrees counter-clockwise from right) pointing from a floor back
    /// to the one before it, from the floor's entry angle (radians, clockwise from up).
    static float BackAngleOf(double entryAngle);
    /// Two compass angles are one direction: compared modulo 360 within a small
    /// tolerance, so 359.99998 and 0 are the same.
    static bool SameDirection(float a, float b);

    // --- Edits (each is one undo step; none changes anything when it does nothing)
    /// A floor in direction `c` after floor s; a step back onto the floor before s
    /// deletes floor s instead (nothing on floor 0). `backAngle` is BackAngleOf the
    /// floor's entry angle.
    FloorEdit CreateFloor(int s, char c, float backAngle);
    /// Deletes floor k (k ≥ 1) and its events; later events move back a floor.
    FloorEdit DeleteFloor(int k);
    /// Deletes every floor after s.
    FloorEdit DeleteSubsequentFloors(int s);
    /// Deletes floors 1 to s − 1; s becomes floor 1.
    FloorEdit DeletePrecedingFloors(int s);
    /// Deletes floors first … last (1 ≤ first ≤ last), their events with them.
    FloorEdit DeleteFloors(int first, int last);
    /// Floors first … last (first ≥ 1) and their events.
    FloorClip CopyFloors(int first, int last) const;
    /// Puts a copied run after floor s; later floors and events move on. Selects the
    /// run's last floor.
    FloorEdit PasteFloors(int s, const FloorClip& clip);
    /// Adds an event of `kind` with its defaults to `floor` unless the floor already has
    /// one of that kind (never on floor 0). True when added.
    bool AddEvent(int floor, LevelEventType kind);
    /// Removes every event of `kind` on `floor`. True when one was removed.
    bool RemoveEvents(int floor, LevelEventType kind);
    /// Sets property `name` of event `index` (the value is clamped and checked by its
    /// definition; a non-finite number is refused). True when it changed.
    bool SetEventValue(size_t index, const std::string& name, const PropertyValue& value);

    // --- Settings (refused: non-finite numbers, a tempo outside the playable range)
    bool SetBpm(float bpm);
    bool SetOffset(int32_t ms);
    /// Tempo and offset together (tap tempo): one undo step; refused as SetBpm refuses.
    bool SetTempo(float bpm, int32_t offsetMs);
    bool SetVolume(int32_t percent);
    bool SetText(std::string LevelData::*field, const std::string& text);
    bool SetSongFilename(const std::string& name);

    // --- The whole document
    /// Replaces the document (new or opened): the history starts again, nothing unsaved.
    void Reset(LevelData data, std::string path);
    /// The document's file changed (Save As).
    void SetPath(std::string path) { path_ = std::move(path); }

    // --- History
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    bool Undo();
    bool Redo();
    size_t undoDepth() const { return undo_.size(); }

    /// Changes with every change of the document (edit, undo, redo, reset).
    uint64_t version() const { return version_; }
    /// Changes only when the floors can have changed (path or events), not for a title.
    uint64_t chainVersion() const { return chainVersion_; }
    /// Since the last ChainBuilt(): the first floor whose path characters changed (0:
    /// the whole document was replaced; kNoPathChange: only events or settings did).
    static constexpr int kNoPathChange = INT32_MAX;
    int pathChangedFrom() const { return pathChangedFrom_; }
    /// The floors were brought in step with the document as it is now.
    void ChainBuilt() { pathChangedFrom_ = kNoPathChange; }
    /// The document differs from what was last saved or opened.
    bool dirty() const { return state_ != savedState_; }
    /// The document as it is now counts as saved.
    void MarkSaved() { savedState_ = state_; }
    /// The document as it is now differs from its file (a recovered autosave).
    void MarkUnsaved() { savedState_ = 0; }
    /// A new, untouched document (the editor's start, New) that nobody edited.
    bool untouched() const { return untouched_; }

    // --- Files
    /// How files are written; tests put a failing writer here to see a write fail.
    using Writer = std::function<bool(const std::string& path, std::string_view content, std::string* error)>;
    static Writer& writer();
    /// Writes the document to `path` atomically, keeping the file it replaces as
    /// `path` + ".bak". False with the reason when a write fails (nothing changes then).
    bool SaveTo(const std::string& path, std::string* error);
    /// The backup file beside a level.
    static std::string BackupPathOf(const std::string& path) { return path + ".bak"; }

private:
    /// The level's settings (everything but the path and the events).
    struct Settings {
        std::string songFilename, artist, song, author;
        float bpm = 0, pitch = 0;
        int32_t volume = 0, offset = 0;
    };
    /// One step: what an action changed, enough to play it either way. Forwards: the
    /// events in `removed` go (indices in the list before, ascending), events on floors
    /// ≥ shiftFrom move by shiftBy, `added` are appended, the path's `pathOld` at
    /// `pathAt` becomes `pathNew`, event `valueIndex`'s `valueName` becomes `valueNew`,
    /// and the settings become `settingsNew`.
    struct Step {
        uint64_t stateBefore = 0, stateAfter = 0;
        size_t pathAt = 0;
        std::string pathOld, pathNew;
        std::vector<std::pair<size_t, LevelEvent>> removed;
        std::vector<LevelEvent> added;
        int32_t shiftFrom = 0, shiftBy = 0;
        size_t valueIndex = SIZE_MAX;
        std::string valueName;
        PropertyValue valueOld, valueNew;
        std::optional<Settings> settingsOld, settingsNew;
        bool touchesChain() const { return pathOld != pathNew || !removed.empty() || !added.empty() || shiftBy || valueIndex != SIZE_MAX; }
    };
    static Settings settingsOf(const LevelData& d);
    static void setSettings(LevelData& d, const Settings& s);
    /// Plays `step` forwards or backwards on the document.
    void play(const Step& step, bool forwards);
    /// Plays `step` forwards as a new step of the history.
    bool commit(Step step);
    /// A step of the settings: `change` alters them; kept when they differ.
    bool editSettings(const std::function<void(LevelData&)>& change);
    void changed(bool chain);
    const std::vector<size_t>& floorStarts() const;
    /// The floor whose characters include index `at` of the path (floor 0 before any).
    int floorAtChar(size_t at) const;

    LevelData data_;
    std::string path_;
    std::vector<Step> undo_, redo_;
    int pathChangedFrom_ = 0;
    uint64_t version_ = 1, chainVersion_ = 1;
    uint64_t state_ = 1, savedState_ = 1, nextState_ = 2;
    bool untouched_ = true;
    mutable std::vector<size_t> starts_;
    mutable uint64_t startsVersion_ = 0;
};

}  // namespace Vorlo
