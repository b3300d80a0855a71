// The song under the play area, in the event bar's row: its waveform, the beat grid of
// the level's tempo and offset (bars brighter), and a mark at the time of each floor,
// so floors can be placed by ear and by eye. A click on the strip selects the floor
// nearest that moment of the song.
#include "editor/scnEditor.h"

#include "audio/KrAudioSource.h"
#include "core/scrConductor.h"
#include "editor/ImGuiLayer.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/audio/audio_clip.h"
#include "text/KrString.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace Vorlo {

void WaveformPeaks::Build(const engine::AudioClip& clip) {
    lows.clear();
    highs.clear();
    const int channels = std::max(1, clip.channels());
    const int64_t frames = clip.frames();
    const double perBin = double(clip.sampleRate()) / kBinsPerSecond;
    if (frames <= 0 || perBin <= 0) return;
    const size_t bins = size_t(std::ceil(double(frames) / perBin));
    lows.assign(bins, 0.f);
    highs.assign(bins, 0.f);
    const float* s = clip.data();
    for (int64_t f = 0; f < frames; ++f) {
        // The channels mixed down, as the ear hears them together.
        float v = 0;
        for (int c = 0; c < channels; ++c) v += s[size_t(f) * size_t(channels) + size_t(c)];
        v /= float(channels);
        const size_t b = std::min(bins - 1, size_t(double(f) / perBin));
        lows[b] = std::min(lows[b], v);
        highs[b] = std::max(highs[b], v);
    }
}

void scnEditor::drawWaveform() {
    scrLevelMaker* maker = lm();
    const scrConductor* cond = conductor();
    if (playMode() || !maker || maker->listFloors.empty()) return;
    const engine::ClipPtr clip = cond && cond->song ? cond->song->clip() : nullptr;
    if (clip.get() != peaksOf_) {
        peaks_ = {};
        if (clip) peaks_.Build(*clip);
        peaksOf_ = clip.get();
    }
    const ImGuiIO& io = ImGui::GetIO();
    const LevelData& d = doc_.data();
    const double offset = double(d.offset) * 0.001, beat = 60.0 / double(d.bpm);
    const auto& floors = maker->listFloors;
    const int focus = std::clamp(selected_, 0, int(floors.size()) - 1);
    // Sixteen beats in view (4 to 20 seconds), a quarter of them before the focused floor.
    const double span = std::clamp(16 * beat, 4.0, 20.0);
    const double t0 = offset + double(floors[size_t(focus)]->entryTime) - span * 0.25;

    const float left = (selected_ > 0 ? eventBarRight_ : 0) + 8, height = 56;
    const float width = io.DisplaySize.x - left - 8;
    if (width < 120) return;
    ImGui::SetNextWindowPos(ImVec2(left, io.DisplaySize.y - 5), ImGuiCond_Always, ImVec2(0, 1));
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##waveform", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_AlwaysAutoResize);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton("##wave", ImVec2(width, height));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float mid = p.y + height / 2;
    auto xOf = [&](double t) { return p.x + float((t - t0) / span) * width; };

    if (!peaks_.lows.empty()) {
        const size_t bins = peaks_.lows.size();
        for (int px = 0; px < int(width); ++px) {
            const double a = (t0 + span * px / width) * WaveformPeaks::kBinsPerSecond;
            const double b = (t0 + span * (px + 1) / width) * WaveformPeaks::kBinsPerSecond;
            if (b < 0 || a >= double(bins)) continue;
            float lo = 0, hi = 0;
            for (size_t i = size_t(std::max(0.0, a)); i < std::min(bins, size_t(std::max(a + 1, b))); ++i) {
                lo = std::min(lo, peaks_.lows[i]);
                hi = std::max(hi, peaks_.highs[i]);
            }
            dl->AddLine(ImVec2(p.x + float(px) + 0.5f, mid - hi * height * 0.48f),
                        ImVec2(p.x + float(px) + 0.5f, mid - lo * height * 0.48f + 1), IM_COL32(111, 120, 200, 255));
        }
    } else {
        const std::string text = KrString::Get("editor.waveform.noSong");
        ui_->want(text);
        dl->AddText(ImVec2(p.x + 10, mid - ImGui::GetTextLineHeight() / 2), ImGui::GetColorU32(ImGuiCol_TextDisabled),
                    text.c_str());
    }
    // The beat grid from the level's offset: every fourth beat begins a bar.
    for (long n = long(std::ceil((t0 - offset) / beat)); offset + double(n) * beat <= t0 + span; ++n) {
        if (n < 0) continue;
        const float x = xOf(offset + double(n) * beat);
        const bool bar = n % 4 == 0;
        dl->AddLine(ImVec2(x, p.y + (bar ? 0 : height * 0.3f)), ImVec2(x, p.y + height),
                    bar ? IM_COL32(242, 193, 78, 150) : IM_COL32(223, 227, 255, 60), bar ? 1.5f : 1);
    }
    // The floors at their times; the selected one stands out.
    const auto first = std::lower_bound(floors.begin(), floors.end(), t0 - offset,
                                        [](const scrFloor* f, double t) { return double(f->entryTime) < t; });
    for (auto it = first; it != floors.end() && offset + double((*it)->entryTime) <= t0 + span; ++it) {
        const float x = xOf(offset + double((*it)->entryTime));
        const bool on = (*it)->seqID == selected_;
        const ImU32 ink = on ? IM_COL32(242, 193, 78, 255) : IM_COL32(255, 255, 255, 200);
        dl->AddTriangleFilled(ImVec2(x - 4, p.y + 1), ImVec2(x + 4, p.y + 1), ImVec2(x, p.y + 8), ink);
        if (on) dl->AddLine(ImVec2(x, p.y), ImVec2(x, p.y + height), ink, 2);
    }
    if (clicked) {
        // The floor nearest the moment clicked.
        const double t = t0 + double((io.MousePos.x - p.x) / width) * span - offset;
        auto near = std::lower_bound(floors.begin(), floors.end(), t,
                                     [](const scrFloor* f, double v) { return double(f->entryTime) < v; });
        if (near == floors.end()) --near;
        if (near != floors.begin() && t - double((*(near - 1))->entryTime) < double((*near)->entryTime) - t) --near;
        SelectFloor((*near)->seqID);
    }
    ImGui::End();
    ImGui::PopStyleVar();
}

}  // namespace Vorlo
