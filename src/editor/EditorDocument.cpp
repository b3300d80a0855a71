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
    if (startsVersion_ == chainVersion_ && !starts_.empty()) return starts_;
    // starts_[k] is the character creating floor k; starts_[0] is unused (floor 0 has none).
    starts_.assign(1, 0);
    const std::string& p = data_.pathData;
    for (size_t i = 0; i < p.size();) {
        starts_.push_back(i);
        ++i;  // the first character always makes a floor
        while (i < p.size() && !scrLevelMaker::IsDirectionChar(static_cast<unsigned char>(p[i]))) ++i;
    }
    startsVersion_ = chainVersion_;
    return starts_;
}

int EditorDocument::floorCount() const { return int(floorStarts().size()); }

size_t EditorDocument::charOfFloor(int k) const {
    const auto& s = floorStarts();
    return k >= 1 && size_t(k) < s.size() ? s[size_t(k)] : std::string::npos;
}

size_t EditorDocument::endOfFloor(int k) const {
    const auto& s = floorStarts();
    if (k <= 0) return 0;
    if (size_t(k) + 1 < s.size()) return s[size_t(k) + 1];
    return data_.pathData.size();
}

char EditorDocument::directionOfFloor(int k) const {
    size_t i = charOfFloor(k);
    return i == std::string::npos ? 'R' : data_.pathData[i];
}

float EditorDocument::BackAngleOf(double entryAngle) {
    const float degrees = float(entryAngle) * 57.29578f;
    return std::fmod(std::fabs(450.f - degrees), 360.f);
}

bool EditorDocument::SameDirection(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.f);
    return std::min(d, 360.f - d) < 0.01f;
}

// ------------------------------------------------------------------ edits

void EditorDocument::changed(bool chain) {
    ++version_;
    if (chain) ++chainVersion_;
    untouched_ = false;
}

bool EditorDocument::edit(const std::function<bool(LevelData&)>& change) {
    Step step{data_, state_};
    if (!change(data_)) return false;
    undo_.push_back(std::move(step));
    redo_.clear();
    state_ = nextState_++;
    changed(true);
    return true;
}

FloorEdit EditorDocument::CreateFloor(int s, char c, float backAngle) {
    if (s < 0 || s >= floorCount() || !scrLevelMaker::IsDirectionChar(static_cast<unsigned char>(c))) return {};
    const float b = std::fmod(scrLevelMaker::GetAngleFromFloorCharDirection(static_cast<unsigned char>(c)), 360.f);
    if (SameDirection(backAngle, b)) {
        // A step back onto the floor before: the selected floor goes.
        if (s == 0) return {};
        return DeleteFloor(s);
    }
    const size_t at = endOfFloor(s);
    edit([&](LevelData& d) {
        for (LevelEvent& e : d.levelEvents)
            if (e.floor > s) ++e.floor;
        d.pathData.insert(d.pathData.begin() + std::ptrdiff_t(at), c);
        return true;
    });
    return {true, s + 1};
}

FloorEdit EditorDocument::DeleteFloor(int k) {
    if (k < 1 || k >= floorCount()) return {};
    const size_t from = charOfFloor(k), to = endOfFloor(k);
    edit([&](LevelData& d) {
        std::erase_if(d.levelEvents, [k](const LevelEvent& e) { return e.floor == k; });
        for (LevelEvent& e : d.levelEvents)
            if (e.floor > k) --e.floor;
        d.pathData.erase(from, to - from);
        return true;
    });
    return {true, k - 1};
}

FloorEdit EditorDocument::DeleteSubsequentFloors(int s) {
    if (s < 0 || s + 1 >= floorCount()) return {};
    const size_t cut = endOfFloor(s);
    edit([&](LevelData& d) {
        std::erase_if(d.levelEvents, [s](const LevelEvent& e) { return e.floor > s; });
        d.pathData.erase(cut);
        return true;
    });
    return {true, s};
}

FloorEdit EditorDocument::DeletePrecedingFloors(int s) {
    if (s <= 1 || s >= floorCount()) return {};
    const size_t cut = charOfFloor(s);
    const int gone = s - 1;
    edit([&](LevelData& d) {
        std::erase_if(d.levelEvents, [s](const LevelEvent& e) { return e.floor >= 1 && e.floor < s; });
        for (LevelEvent& e : d.levelEvents)
            if (e.floor >= s) e.floor -= gone;
        d.pathData.erase(0, cut);
        return true;
    });
    return {true, 1};
}

FloorEdit EditorDocument::DeleteFloors(int first, int last) {
    if (first < 1 || last < first || last >= floorCount()) return {};
    if (first == last) return DeleteFloor(first);
    const size_t from = charOfFloor(first), to = endOfFloor(last);
    const int gone = last - first + 1;
    edit([&](LevelData& d) {
        std::erase_if(d.levelEvents, [&](const LevelEvent& e) { return e.floor >= first && e.floor <= last; });
        for (LevelEvent& e : d.levelEvents)
            if (e.floor > last) e.floor -= gone;
        d.pathData.erase(from, to - from);
        return true;
    });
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
            clip.events.back().floor -= first;
        }
    return clip;
}

FloorEdit EditorDocument::PasteFloors(int s, const FloorClip& clip) {
    if (clip.empty() || s < 0 || s >= floorCount()) return {};
    const size_t at = endOfFloor(s);
    edit([&](LevelData& d) {
        for (LevelEvent& e : d.levelEvents)
            if (e.floor > s) e.floor += clip.floors;
        d.pathData.insert(at, clip.path);
        for (LevelEvent e : clip.events) {
            e.floor += s + 1;
            d.levelEvents.push_back(std::move(e));
        }
        return true;
    });
    return {true, s + clip.floors};
}

bool EditorDocument::AddEvent(int floor, LevelEventType kind) {
    if (floor <= 0 || floor >= floorCount() || kind == LevelEventType::None) return false;
    for (const LevelEvent& e : data_.levelEvents)
        if (e.floor == floor && e.eventType == kind) return false;
    LevelEvent event(floor, kind);
    if (!event.info) return false;  // no definition for that kind
    return edit([&](LevelData& d) {
        d.levelEvents.push_back(std::move(event));
        return true;
    });
}

bool EditorDocument::RemoveEvents(int floor, LevelEventType kind) {
    return edit([&](LevelData& d) {
        return std::erase_if(d.levelEvents, [&](const LevelEvent& e) { return e.floor == floor && e.eventType == kind; }) > 0;
    });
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
    if (v.index() != event.get(name)->index() || *event.get(name) == v) return false;
    return edit([&](LevelData& d) {
        *d.levelEvents[index].get(name) = v;
        return true;
    });
}

// ------------------------------------------------------------------ settings

bool EditorDocument::SetBpm(float bpm) {
    if (!std::isfinite(bpm) || !TempoRange::IsPlayable(bpm) || bpm == data_.bpm) return false;
    return edit([&](LevelData& d) { return d.bpm = bpm, true; });
}

bool EditorDocument::SetOffset(int32_t ms) {
    if (ms == data_.offset) return false;
    return edit([&](LevelData& d) { return d.offset = ms, true; });
}

bool EditorDocument::SetVolume(int32_t percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == data_.volume) return false;
    return edit([&](LevelData& d) { return d.volume = percent, true; });
}

bool EditorDocument::SetText(std::string LevelData::*field, const std::string& text) {
    if (data_.*field == text) return false;
    return edit([&](LevelData& d) { return d.*field = text, true; });
}

bool EditorDocument::SetSongFilename(const std::string& name) {
    if (name == data_.songFilename || (!name.empty() && !LevelData::IsSafeSongFilename(name))) return false;
    return edit([&](LevelData& d) { return d.songFilename = name, true; });
}

// ------------------------------------------------------------------ whole document, history

void EditorDocument::Reset(LevelData data, std::string path) {
    data_ = std::move(data);
    path_ = std::move(path);
    undo_.clear();
    redo_.clear();
    state_ = savedState_ = nextState_++;
    ++version_;
    ++chainVersion_;
    untouched_ = path_.empty();
}

bool EditorDocument::Undo() {
    if (undo_.empty()) return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(Step{std::move(data_), state_});
    data_ = std::move(step.before);
    state_ = step.state;
    changed(true);
    return true;
}

bool EditorDocument::Redo() {
    if (redo_.empty()) return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(Step{std::move(data_), state_});
    data_ = std::move(step.before);
    state_ = step.state;
    changed(true);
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
        if (*old != text && !writer()(BackupPathOf(path), *old, error)) return false;
    }
    if (!writer()(path, text, error)) return false;
    path_ = path;
    MarkSaved();
    untouched_ = false;
    return true;
}

}  // namespace Vorlo
