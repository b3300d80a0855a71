// A headless run with offline audio, as the headless host does it: each frame first
// renders the mix up to the frame's start on the virtual clock, then runs the frame.
// Also small helpers for sound files in a temporary folder.
#pragma once

#include "audio/AudioManager.h"
#include "audio/KrEditorUtils.h"
#include "audio/KrMP3Stream.h"
#include "base/GameConstants.h"
#include "core/scrConductor.h"
#include "level/LevelHost.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include <chrono>
#include <thread>
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace audiotest {

namespace fs = std::filesystem;

// A short sleep while a background load works.
inline void waitABit() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

/// Restores every process-wide switch the audio code reads.
inline void resetSwitches() {
    GCS::reset();
    LevelHost::reset();
    EditorAudioContext::reset();
    scrConductor::forceHitSoundsForRun = false;
    KrMP3Stream::levelEditor_streamMP3Loading = false;
    AudioManager::resourceFolder = VORLO_CONTENT_DIR "/sounds";
    engine::Time::reset();
}

class OfflineRun : public ::testing::Test {
protected:
    static constexpr int kRate = 48000;
    static constexpr int kFps = 60;

    OfflineRun() {
        engine::log::setQuiet(true);
        resetSwitches();
        audio.openOffline(kRate, 2);
        scene = &eng.createEmptyScene("test level");
    }
    ~OfflineRun() override { resetSwitches(); }

    /// Virtual time at the start of the next frame.
    double now() const { return double(frames) / kFps; }
    /// One frame: the mix up to its start (appended to `capture` when capturing), then the frame.
    void frame() {
        audio.renderOffline(now(), capturing ? &capture : nullptr);
        eng.step(frames == 0 ? 0.0 : 1.0 / kFps);
        ++frames;
    }
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    /// Frames until the virtual clock has passed `seconds`.
    void runUntil(double seconds) {
        while (now() <= seconds) frame();
    }

    // Declared in this order so the engine (and every source in its scenes) goes first.
    engine::Preferences prefs;  // in memory: nothing is written to disk
    engine::AudioEngine audio;
    engine::Engine eng;
    engine::Scene* scene = nullptr;
    uint64_t frames = 0;
    bool capturing = false;
    std::vector<float> capture;  // interleaved stereo
};

/// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("vorlo_audio_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    fs::path folder(const std::string& name) const {
        fs::create_directories(path_ / name);
        return path_ / name;
    }

private:
    fs::path path_;
};

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::string& path) {
    std::vector<uint8_t> b = readBytes(path);
    return std::string(b.begin(), b.end());
}

/// A 16-bit PCM WAV file image. `frames` frames of a tone whose level is `level`.
inline std::vector<uint8_t> wavBytes(int channels, uint32_t rate, uint32_t frames, float level = 0.25f,
                                     double hz = 440) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    const uint32_t blockAlign = uint32_t(channels) * 2;
    const uint32_t dataBytes = frames * blockAlign;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(rate);
    u32(rate * blockAlign);
    u16(uint16_t(blockAlign));
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            u16(uint16_t(int16_t(std::lround(level * 32767 * std::sin(2 * M_PI * hz * f / double(rate == 0 ? 1 : rate))))));
    return b;
}

/// First frame at or after `from` whose sample on `channel` has magnitude ≥ threshold, or -1.
inline int64_t onsetAfter(const std::vector<float>& interleaved, int channels, int channel, int64_t from,
                          float threshold) {
    const int64_t n = int64_t(interleaved.size()) / channels;
    for (int64_t f = std::max<int64_t>(from, 0); f < n; ++f)
        if (std::fabs(interleaved[size_t(f * channels + channel)]) >= threshold) return f;
    return -1;
}

}  // namespace audiotest
