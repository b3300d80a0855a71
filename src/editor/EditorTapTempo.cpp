// Tap tempo on the Song page: the song plays (from its start, or from the selected
// floor) while the level maker presses T on its beats; each press is placed on the
// song's own time, so the taps give the offset as well as the tempo. Both show live
// and go into the level together, as one undo step.
#include "editor/scnEditor.h"

#include "core/scrConductor.h"
#include "core/scrController.h"
#include "editor/TapTempo.h"
#include "audio/KrAudioSource.h"
#include "level/scrFloor.h"
#include "platform/audio/audio_engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "text/KrString.h"

#include <imgui.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Vorlo {

void scnEditor::startTapTempo() {
    tapping_ = true;
    taps_.clear();
    const scrConductor* cond = conductor();
    engine::AudioEngine* audio = engine::AudioEngine::current();
    engine::Host* host = engine::Host::current();
    if (!cond || !cond->song || !cond->song->clip() || !audio || !host) return;
    // From the selected floor's place in the song, else from its start.
    const scrFloor* f = selected_ > 0 ? floorAt(selected_) : nullptr;
    const double length = cond->song->clip()->length();
    tapSongFrom_ = f ? std::clamp(double(doc_.data().offset) * 0.001 + double(f->entryTime), 0.0, length) : 0.0;
    tapSong_ = audio->createSource(cond->song->clip());
    // The editor holds the game's audio paused; this voice plays through it.
    tapSong_->setIgnoreListenerPause(true);
    tapSong_->setVolume(float(doc_.data().volume) * 0.01f);
    tapSong_->setTime(tapSongFrom_);
    tapSong_->play();
    tapSongSince_ = host->now();
    engine::log::infof("Tap tempo: the song plays from {:.3f} s", tapSongFrom_);
}

void scnEditor::stopTapTempo() {
    tapping_ = false;
    if (tapSong_) tapSong_->stop();
    tapSong_.reset();
}

void scnEditor::takeTaps() {
    const engine::Input* in = engine::Input::current();
    const scrConductor* cond = conductor();
    if (!in) return;
    for (const engine::Press& p : in->presses()) {
        if (p.key != SDLK_t || p.repeat) continue;
        if (!tapSong_) {
            TapTempo::Add(taps_, p.stamp);
            continue;
        }
        // The song position the press was meant for: where the song was at the press,
        // less the input offset (the time a press takes to register).
        const double at = tapSongFrom_ + (p.stamp - tapSongSince_) - (cond ? double(cond->calibration_i) : 0.0);
        TapTempo::Add(taps_, at);
    }
}

void scnEditor::drawTapTempo() {
    ImGui::Separator();
    ImGui::Checkbox(KrString::Get("editor.metronome").c_str(), &metronome);
    const bool armed = tapping_;
    ImGui::PushStyleColor(ImGuiCol_Button, armed ? ImVec4(0.42f, 0.35f, 0.16f, 1) : ImGui::GetStyle().Colors[ImGuiCol_Button]);
    if (ImGui::Button(KrString::Get("editor.tapTempo").c_str())) armed ? stopTapTempo() : startTapTempo();
    ImGui::PopStyleColor();
    if (!tapping_) return;
    ImGui::TextWrapped("%s", KrString::Get(tapSong_ ? "editor.tapTempo.hint" : "editor.tapTempo.noSong").c_str());
    const std::optional<TapTempo::Result> r = TapTempo::Estimate(taps_);
    if (!r) {
        ImGui::TextDisabled("… (%zu)", taps_.size());
        return;
    }
    // Two decimals are as exact as taps get; the offset only with a song to place taps on.
    const float bpm = std::round(r->bpm * 100.f) / 100.f;
    const std::optional<int32_t> offset = tapSong_ ? std::optional(TapTempo::OffsetNear(*r, doc_.data().offset)) : std::nullopt;
    const std::string text = offset ? fmt::format("{:.2f} {}   {} {}", double(bpm), KrString::Get("editor.unit.bpm"), *offset,
                                                  KrString::Get("editor.unit.ms"))
                                    : fmt::format("{:.2f} {}", double(bpm), KrString::Get("editor.unit.bpm"));
    ImGui::TextUnformatted(text.c_str());
    ImGui::SameLine();
    if (ImGui::Button(KrString::Get("editor.apply").c_str())) {
        if (offset ? doc_.SetTempo(bpm, *offset) : doc_.SetBpm(bpm))
            engine::log::infof("Tap tempo: {:.2f} bpm, offset {} ms", double(bpm), offset ? *offset : doc_.data().offset);
        stopTapTempo();
    }
}

}  // namespace Vorlo
