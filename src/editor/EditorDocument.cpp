/*
 * Turns each edit of a level into a reversible step and keeps the history of those steps. An edit
 * checks its arguments, describes its change in a Step and hands it to commit, which plays it on
 * the data and pushes it for undo; Undo and Redo run the same steps through play. Apart from
 * Reset, play is the one place that alters the level data. Floor numbers are turned into path
 * positions by a map cached under chainVersion_, so whatever alters the path must also raise that
 * counter.
 */
#include "editor/EditorDocument.h"

#include "level/LevelFile.h"
#include "level/TempoRange.h"
#include "level/scrLevelMaker.h"
#include "platform/files.h"

#include <algorithm>
#include <cmath>

namespace Vorlo {

EditorDocument::EditorDocument() = default;

// ------------------------------------------------------------------ floors

const std::vector<size_t>& EditorDocument::floorStarts() const {
    // The map is rebuilt when the chain version has moved on. The version starts at 1 and
    // startsVersion_ at 0, so the first call builds it.
    if (startsVersion_ == chainVersion_ && !starts_.empty()) return starts_;
    // starts_[k] is the character creating floor k; starts_[0] is unused (floor 0 has none).
    starts_.assign(1, 0);
    const std::string& p = data_.pathData;
    for (size_t i = 0; i < p.size();) {
        // For a direction character, two modifiers and another direction character, the map
        // becomes {0, 0, 3}: floor 1 starts at 0 and floor 2 at 3.
        starts_.push_back(i);
        ++i;  // the first character always makes a floor
        while (i < p.size() && !scrLevelMaker::IsDirectionChar(static_cast<unsigned char>(p[i]))) ++i;
    }
    startsVersion_ = chainVersion_;
    return starts_;
}

// At least 1, even for an empty path, because the unused entry 0 stands for floor 0.
int EditorDocument::floorCount() const { return int(floorStarts().size()); }

size_t EditorDocument::charOfFloor(int k) const {
    const auto& s = floorStarts();
    // Floor 0 and floors past the end give npos, which callers must test before indexing the path.
    return k >= 1 && size_t(k) < s.size() ? s[size_t(k)] : std::string::npos;
}

size_t EditorDocument::endOfFloor(int k) const {
    const auto& s = floorStarts();
    if (k <= 0) return 0;
    // A floor ends where the next one starts, so its modifiers belong to it; the last floor ends
    // with the path.
    if (size_t(k) + 1 < s.size()) return s[size_t(k) + 1];
    return data_.pathData.size();
}

char EditorDocument::directionOfFloor(int k) const {
    size_t i = charOfFloor(k);
    return i == std::string::npos ? 'R' : data_.pathData[i];
}

float EditorDocument::BackAngleOf(double entryAngle) {
    const float degrees = float(entryAngle) * 57.29578f;
    // 450 is 90 + 360: it turns clockwise-from-up into counter-clockwise-from-right. An entry of
    // 0° gives 450, so 90 (up); an entry of 270° gives 180 (left).
    return std::fmod(std::fabs(450.f - degrees), 360.f);
}

bool EditorDocument::SameDirection(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.f);
    // The shorter way round is compared: 359.995 and 0 differ by 0.005 and match, while 359.9 and
    // 0.1 differ by 0.2 and do not.
    return std::min(d, 360.f - d) < 0.01f;
}

// ------------------------------------------------------------------ edits

int EditorDocument::floorAtChar(size_t at) const {
    const auto& s = floorStarts();
    // starts_ is ascending from index 1: the floors whose first character is at or before `at`.
    const auto past = std::upper_bound(s.begin() + 1, s.end(), at);
    // With starts {0, 0, 3}, index 2 gives floor 1 and index 3 gives floor 2. An index at the
    // path's end gives the last floor, and an empty path gives 1.
    return std::max(1, int(past - (s.begin() + 1)));
}

// Undo and redo come through here too, so undoing back to the start does not make the document
// untouched again.
void EditorDocument::changed(bool chain) {
    ++version_;
    if (chain) ++chainVersion_;
    untouched_ = false;
}

EditorDocument::Settings EditorDocument::settingsOf(const LevelData& d) {
    return Settings{d.songFilename, d.artist, d.song, d.author, d.bpm, d.pitch, d.volume, d.offset};
}

void EditorDocument::setSettings(LevelData& d, const Settings& s) {
    d.songFilename = s.songFilename;
    d.artist = s.artist;
    d.song = s.song;
    d.author = s.author;
    d.bpm = s.bpm;
    d.pitch = s.pitch;
    d.volume = s.volume;
    d.offset = s.offset;
}

// The order matters both ways: backwards undoes the forward stages in reverse, so event indices
// and floor numbers mean the same as when the step was made.
void EditorDocument::play(const Step& step, bool forwards) {
    std::vector<LevelEvent>& events = data_.levelEvents;
    const float bpmBefore = data_.bpm;
    // Taken before the path is altered, while the floor map still fits it. The smallest floor is
    // kept until ChainBuilt, so several edits between two rebuilds are all covered.
    if (step.pathOld != step.pathNew) pathChangedFrom_ = std::min(pathChangedFrom_, floorAtChar(step.pathAt));
    if (forwards) {
        // Erasing from the highest index down keeps the lower recorded indices right.
        for (auto it = step.removed.rbegin(); it != step.removed.rend(); ++it) events.erase(events.begin() + std::ptrdiff_t(it->first));
        if (step.shiftBy)
            for (LevelEvent& e : events)
                if (e.floor >= step.shiftFrom) e.floor += step.shiftBy;
        // Appended after the shift, since the added events already carry their final floor
        // numbers.
        events.insert(events.end(), step.added.begin(), step.added.end());
        data_.pathData.replace(step.pathAt, step.pathOld.size(), step.pathNew);
        if (step.valueIndex != SIZE_MAX) *events[step.valueIndex].get(step.valueName) = step.valueNew;
        if (step.settingsNew) setSettings(data_, *step.settingsNew);
    } else {
        if (step.settingsOld) setSettings(data_, *step.settingsOld);
        if (step.valueIndex != SIZE_MAX) *events[step.valueIndex].get(step.valueName) = step.valueOld;
        data_.pathData.replace(step.pathAt, step.pathNew.size(), step.pathOld);
        // The added events are the tail of the list; they go before the shift is undone, so they
        // are not moved.
        events.resize(events.size() - step.added.size());
        // The events that moved are exactly those at or past the shifted start now.
        if (step.shiftBy)
            for (LevelEvent& e : events)
                if (e.floor >= step.shiftFrom + step.shiftBy) e.floor -= step.shiftBy;
        // Inserting in ascending order puts each event back at its old index, which later steps on
        // the undo stack rely on.
        for (const auto& [index, event] : step.removed) events.insert(events.begin() + std::ptrdiff_t(index), event);
    }
    // touchesChain does not look at settings, so a tempo change is found by comparing the tempo
    // before and after.
    changed(step.touchesChain() || data_.bpm != bpmBefore);
}

bool EditorDocument::commit(Step step) {
    step.stateBefore = state_;
    // State numbers are never reused, so dirty() stays right: save at state 5, undo to 4 and redo
    // to 5 is clean again, but undo followed by a new edit gives 6.
    step.stateAfter = nextState_++;
    play(step, true);
    state_ = step.stateAfter;
    undo_.push_back(std::move(step));
    redo_.clear();
    return true;
}

bool EditorDocument::editSettings(const std::function<void(LevelData&)>& change) {
    // The change runs on a probe holding the settings alone, which spares copying the path and
    // events. A field absent from Settings, setSettings or the comparison below would be lost.
    LevelData probe;
    setSettings(probe, settingsOf(data_));
    change(probe);
    Step step;
    step.settingsOld = settingsOf(data_);
    step.settingsNew = settingsOf(probe);
    const Settings& a = *step.settingsOld;
    const Settings& b = *step.settingsNew;
    if (a.songFilename == b.songFilename && a.artist == b.artist && a.song == b.song && a.author == b.author &&
        a.bpm == b.bpm && a.pitch == b.pitch && a.volume == b.volume && a.offset == b.offset)
        return false;
    return commit(std::move(step));
}

namespace {

// The events matching `taken`, with their places in the list.
template <class Pred> std::vector<std::pair<size_t, LevelEvent>> eventsWhere(const std::vector<LevelEvent>& events, Pred taken) {
    // Whole events are copied because undo must bring them back; the indices come out ascending,
    // as play needs.
    std::vector<std::pair<size_t, LevelEvent>> out;
    for (size_t i = 0; i < events.size(); ++i)
        if (taken(events[i])) out.emplace_back(i, events[i]);
    return out;
}

}  // namespace

FloorEdit EditorDocument::CreateFloor(int s, char c, float backAngle) {
    if (s < 0 || s >= floorCount() || !scrLevelMaker::IsDirectionChar(static_cast<unsigned char>(c))) return {};
    const float b = std::fmod(scrLevelMaker::GetAngleFromFloorCharDirection(static_cast<unsigned char>(c)), 360.f);
    if (SameDirection(backAngle, b)) {
        // A step back onto the floor before: the selected floor goes.
        if (s == 0) return {};
        return DeleteFloor(s);
    }
    Step step;
    // Inserting past the modifiers of floor s leaves them with s instead of giving them to the new
    // floor.
    step.pathAt = endOfFloor(s);
    step.pathNew = std::string(1, c);
    step.shiftFrom = s + 1;
    step.shiftBy = 1;
    commit(std::move(step));
    return {true, s + 1};
}

FloorEdit EditorDocument::DeleteFloor(int k) {
    if (k < 1 || k >= floorCount()) return {};
    return DeleteFloors(k, k);
}

FloorEdit EditorDocument::DeleteSubsequentFloors(int s) {
    if (s < 0 || s + 1 >= floorCount()) return {};
    // Everything past floor s goes, events on floors past the chain's end too.
    const size_t cut = endOfFloor(s);
    Step step;
    step.pathAt = cut;
    step.pathOld = data_.pathData.substr(cut);
    step.removed = eventsWhere(data_.levelEvents, [s](const LevelEvent& e) { return e.floor > s; });
    commit(std::move(step));
    return {true, s};
}

FloorEdit EditorDocument::DeletePrecedingFloors(int s) {
    if (s <= 1 || s >= floorCount()) return {};
    // DeleteFloors would select floor 0; the old floor s is now floor 1, so that is selected
    // instead.
    const FloorEdit e = DeleteFloors(1, s - 1);
    return {e.changed, 1};
}

FloorEdit EditorDocument::DeleteFloors(int first, int last) {
    if (first < 1 || last < first || last >= floorCount()) return {};
    const size_t from = charOfFloor(first), to = endOfFloor(last);
    Step step;
    step.pathAt = from;
    step.pathOld = data_.pathData.substr(from, to - from);
    step.removed = eventsWhere(data_.levelEvents, [&](const LevelEvent& e) { return e.floor >= first && e.floor <= last; });
    // Deleting floors 2 to 3 gives shiftFrom 4 and shiftBy −2, so an event on floor 5 moves to 3.
    step.shiftFrom = last + 1;
    step.shiftBy = -(last - first + 1);
    commit(std::move(step));
    return {true, first - 1};
}

FloorClip EditorDocument::CopyFloors(int first, int last) const {
    FloorClip clip;
    if (first < 1 || last < first || last >= floorCount()) return clip;
    const size_t from = charOfFloor(first), to = endOfFloor(last);
    clip.path = data_.pathData.substr(from, to - from);
    clip.floors = last - first + 1;
    for (const LevelEvent& e : data_.levelEvents)
        if (e.floor >= first && e.floor <= last) {
            clip.events.push_back(e);
            // Floors are counted from the run's start: copying 3 to 5 stores an event of floor 4
            // as 1. Pasted after floor 7, it lands on 1 + 7 + 1 = 9.
            clip.events.back().floor -= first;
        }
    return clip;
}

FloorEdit EditorDocument::PasteFloors(int s, const FloorClip& clip) {
    if (clip.empty() || s < 0 || s >= floorCount()) return {};
    Step step;
    step.pathAt = endOfFloor(s);
    step.pathNew = clip.path;
    step.shiftFrom = s + 1;
    step.shiftBy = clip.floors;
    for (LevelEvent e : clip.events) {
        e.floor += s + 1;
        step.added.push_back(std::move(e));
    }
    commit(std::move(step));
    return {true, s + clip.floors};
}

bool EditorDocument::AddEvent(int floor, LevelEventType kind) {
    if (floor <= 0 || floor >= floorCount() || kind == LevelEventType::None) return false;
    for (const LevelEvent& e : data_.levelEvents)
        if (e.floor == floor && e.eventType == kind) return false;
    LevelEvent event(floor, kind);
    if (!event.info) return false;  // no definition for that kind
    Step step;
    step.added.push_back(std::move(event));
    return commit(std::move(step));
}

bool EditorDocument::RemoveEvents(int floor, LevelEventType kind) {
    Step step;
    step.removed = eventsWhere(data_.levelEvents, [&](const LevelEvent& e) { return e.floor == floor && e.eventType == kind; });
    // An empty match commits nothing, so no empty undo step appears.
    return !step.removed.empty() && commit(std::move(step));
}

bool EditorDocument::SetEventValue(size_t index, const std::string& name, const PropertyValue& value) {
    if (index >= data_.levelEvents.size()) return false;
    const LevelEvent& event = data_.levelEvents[index];
    const PropertyInfo* info = event.info ? event.info->property(name) : nullptr;
    if (!info || !event.get(name)) return false;
    PropertyValue v = value;
    if (const float* f = std::get_if<float>(&v)) {
        if (!std::isfinite(*f)) return false;
        v = info->Validate(*f);
        // A new tempo that the song clock could not play is refused as the file reader refuses it.
        if (event.eventType == LevelEventType::SetSpeed && name == "beatsPerMinute" &&
            !TempoRange::IsPlayable(std::get<float>(v)))
            return false;
    } else if (const int32_t* i = std::get_if<int32_t>(&v)) {
        v = info->Validate(*i);
    }
    // The value must hold the same type as the stored one, and differ from it after clamping;
    // otherwise no step is made.
    if (v.index() != event.get(name)->index() || *event.get(name) == v) return false;
    Step step;
    step.valueIndex = index;
    step.valueName = name;
    step.valueOld = *event.get(name);
    step.valueNew = std::move(v);
    return commit(std::move(step));
}

// ------------------------------------------------------------------ settings

bool EditorDocument::SetBpm(float bpm) {
    if (!std::isfinite(bpm) || !TempoRange::IsPlayable(bpm) || bpm == data_.bpm) return false;
    return editSettings([&](LevelData& d) { d.bpm = bpm; });
}

bool EditorDocument::SetOffset(int32_t ms) {
    if (ms == data_.offset) return false;
    return editSettings([&](LevelData& d) { d.offset = ms; });
}

bool EditorDocument::SetTempo(float bpm, int32_t offsetMs) {
    if (!std::isfinite(bpm) || !TempoRange::IsPlayable(bpm)) return false;
    // Needs no comparison first, since editSettings drops a change that leaves both values equal.
    return editSettings([&](LevelData& d) {
        d.bpm = bpm;
        d.offset = offsetMs;
    });
}

bool EditorDocument::SetVolume(int32_t percent) {
    // Clamped before comparing, so 150 on a level already at 100 makes no step.
    percent = std::clamp(percent, 0, 100);
    if (percent == data_.volume) return false;
    return editSettings([&](LevelData& d) { d.volume = percent; });
}

bool EditorDocument::SetText(std::string LevelData::*field, const std::string& text) {
    if (data_.*field == text) return false;
    return editSettings([&](LevelData& d) { d.*field = text; });
}

bool EditorDocument::SetSongFilename(const std::string& name) {
    // An empty name is accepted and clears the song; others must pass LevelData's check.
    if (name == data_.songFilename || (!name.empty() && !LevelData::IsSafeSongFilename(name))) return false;
    return editSettings([&](LevelData& d) { d.songFilename = name; });
}

// ------------------------------------------------------------------ whole document, history

void EditorDocument::Reset(LevelData data, std::string path) {
    data_ = std::move(data);
    path_ = std::move(path);
    undo_.clear();
    redo_.clear();
    // A fresh number for both makes the document clean, and the version counters go on rising so
    // that holders of an old version notice the replacement.
    state_ = savedState_ = nextState_++;
    ++version_;
    ++chainVersion_;
    pathChangedFrom_ = 0;
    untouched_ = path_.empty();
}

bool EditorDocument::Undo() {
    if (undo_.empty()) return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    play(step, false);
    // Going back to the earlier state number makes the document clean again when that was the
    // saved state.
    state_ = step.stateBefore;
    redo_.push_back(std::move(step));
    return true;
}

bool EditorDocument::Redo() {
    if (redo_.empty()) return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    play(step, true);
    state_ = step.stateAfter;
    undo_.push_back(std::move(step));
    return true;
}

// ------------------------------------------------------------------ files

EditorDocument::Writer& EditorDocument::writer() {
    static Writer w = [](const std::string& path, std::string_view content, std::string* error) {
        return WriteFileAtomically(path, content, error);
    };
    return w;
}

bool EditorDocument::SaveTo(const std::string& path, std::string* error) {
    const std::string text = data_.Encode();
    if (engine::files::isFile(path)) {
        // The file this one replaces is kept beside it, whole, before it is replaced.
        auto old = engine::files::readText(path, error);
        if (!old) return false;
        // Saving unchanged content leaves the existing backup alone. A failed backup stops here,
        // before the level file is replaced.
        if (*old != text && !writer()(BackupPathOf(path), *old, error)) return false;
    }
    if (!writer()(path, text, error)) return false;
    // Path and saved state move only once the write has succeeded.
    path_ = path;
    MarkSaved();
    untouched_ = false;
    return true;
}

}  // namespace Vorlo
