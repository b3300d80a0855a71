// sfxsynth: synthesises the game's internal sounds into a folder (content/sounds).
//
//   sfxsynth OUT_DIR        write every sound as OUT_DIR/<name>.wav, then check the files
//   sfxsynth --list         print the catalogue (name, effect index, use)
//
// Every file is read back and checked: peak at most -1 dBFS, no DC offset, energy from the
// first millisecond, silent last sample. A failed check is an error (exit 1).
#include "common/analysis.h"
#include "common/audio_io.h"
#include "sfx/sounds.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace tools;

Audio toAudio(const sfx::Clip& clip) {
    Audio a;
    a.sampleRate = sfx::kRate;
    a.channels.emplace_back(clip.left.begin(), clip.left.end());
    if (clip.stereo()) a.channels.emplace_back(clip.right.begin(), clip.right.end());
    return a;
}

// Checks a written file; returns a list of problems (empty when fine).
std::string check(const Audio& a) {
    std::string problems;
    LevelStats s = measureLevels(a);
    if (s.peakDb() > -1.0) problems += fmt::format(" peak {:.2f} dBFS above -1;", s.peakDb());
    if (s.dcOffset > 1e-3) problems += fmt::format(" DC offset {:.5f};", s.dcOffset);
    auto onset = firstAbove(a, s.peak * 0.01);  // -40 dB below the peak
    if (!onset || *onset > size_t(a.sampleRate / 1000)) problems += " energy does not start within 1 ms;";
    for (const auto& ch : a.channels)
        if (std::fabs(ch.back()) > 1e-4) problems += " last sample not silent;";
    return problems;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sfxsynth OUT_DIR | --list\n");
        return 2;
    }
    std::string arg = argv[1];
    if (arg == "--list") {
        for (const auto& d : sfx::catalogue())
            fmt::print("{:<22} {:>3}  {}\n", d.name, d.effectIndex < 0 ? std::string("-") : std::to_string(d.effectIndex), d.use);
        return 0;
    }
    std::filesystem::create_directories(arg);
    int failures = 0;
    for (const auto& d : sfx::catalogue()) {
        std::string path = (std::filesystem::path(arg) / (d.name + ".wav")).string();
        try {
            writeWav16(path, toAudio(sfx::render(d)));
            Audio back = readAudio(path);
            LevelStats s = measureLevels(back);
            std::string problems = check(back);
            fmt::print("{:<22} {:5.2f} s  {}ch  peak {:6.2f} dBFS  rms {:6.2f} dBFS  dc {:.1e}{}\n", d.name,
                       double(back.frames()) / back.sampleRate, back.channels.size(), s.peakDb(), s.rmsDb(), s.dcOffset,
                       problems.empty() ? "" : "  FAILED:" + problems);
            if (!problems.empty()) ++failures;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sfxsynth: %s\n", e.what());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
