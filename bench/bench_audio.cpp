// Audio engine hot paths: mixing one buffer with many sources, and decoding plus
// resampling a whole song.
#include "platform/audio/audio_engine.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int kRate = 48000;
constexpr int kBuffer = 480;  // 10 ms

// Makes interleaved stereo with the same sample on both channels, hence the factor of 2: 0.25 s at
// 48,000 Hz is 12,000 frames, or 24,000 floats.
ClipPtr sine(double freq, double seconds, int rate) {
    std::vector<float> s(size_t(seconds * rate) * 2);
    for (size_t f = 0; f < s.size() / 2; ++f) s[2 * f] = s[2 * f + 1] = 0.2f * float(std::sin(2 * M_PI * freq * double(f) / rate));
    return AudioClip::fromSamples(std::move(s), 2, rate, "sine");
}

// 1,000 sources: 100 playing (looping, so they keep playing), 900 scheduled far ahead.
// Arg 0: how many of the 100 play at pitch 1.25 (interpolated); the rest play at
// pitch 1 (copied). The game's case is 1: the song is pitched, its sounds are not.
void BM_MixOneBuffer1000Sources(benchmark::State& state) {
    const int pitched = int(state.range(0));
    AudioEngine audio;
    audio.openOffline(kRate);
    ClipPtr hit = sine(880, 0.25, kRate);
    ClipPtr song = sine(220, 4.0, kRate);
    std::vector<SourcePtr> sources;
    for (int i = 0; i < 100; ++i) {
        // Source 0 carries the song and is also the first to be pitched, so Arg 1 pitches the song
        // alone.
        SourcePtr s = audio.createSource(i == 0 ? song : hit);
        s->setLoop(true);
        s->setPitch(i < pitched ? 1.25 : 1.0);
        s->play();
        sources.push_back(s);
    }
    for (int i = 0; i < 900; ++i) {
        SourcePtr s = audio.createSource(hit);
        // The starts run from 3600 s to 3959.6 s. At 10 ms a buffer it would take about 360,000
        // buffers to reach the first, so these sources stay pending in any shorter run.
        s->playAt(3600.0 + i * 0.4);
        sources.push_back(s);
    }
    double t = 0;
    // The first buffer after a thousand play calls is rendered outside the timed loop, so the
    // figures describe steady mixing. The argument is an absolute time, which is why t keeps
    // growing.
    audio.renderOffline(t += double(kBuffer) / kRate);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        audio.renderOffline(t += double(kBuffer) / kRate);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Mean time per buffer divided by the buffer's own length: 0.5 ms of work for 10 ms of sound
    // gives 0.05. Above 1, mixing would be slower than playback.
    state.counters["share_of_buffer"] = seconds / double(state.iterations()) / (double(kBuffer) / kRate);
}
BENCHMARK(BM_MixOneBuffer1000Sources)->Arg(0)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// A 3-minute 44.1 kHz stereo song, decoded and converted to 48 kHz.
std::string songFile(int format, const char* ext) {
    // Remembers the files written by this process, so a format is encoded once even if its
    // benchmark function is entered again.
    static std::map<int, std::string> made;
    if (made.count(format)) return made[format];
    const std::string path = (std::filesystem::temp_directory_path() / (std::string("vorlo_bench_song.") + ext)).string();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> block(44100 * 2);
    for (int sec = 0; sec < 180; ++sec) {
        for (size_t i = 0; i < 44100; ++i) {
            // Time counts on from the start of the song, not of the block, so the waves join
            // without a click at each second.
            const double t = sec + double(i) / 44100;
            // The sum peaks at no more than 0.3 * 1.5 = 0.45, well inside full scale.
            const float v = 0.3f * float(std::sin(2 * M_PI * 220 * t) + 0.5 * std::sin(2 * M_PI * 1760 * t));
            block[2 * i] = v;
            block[2 * i + 1] = -v;
        }
        // The count is in frames, so 44,100 here covers all 88,200 floats of the block.
        sf_writef_float(f, block.data(), 44100);
    }
    // Closing completes the file, so it has to come before the path is handed out for decoding.
    sf_close(f);
    return made[format] = path;
}

// The song is created before the loop, so encoding is not timed. An iteration decodes the file and
// converts 7,938,000 frames at 44.1 kHz to about 8,640,000 at 48 kHz.
void decodeSong(benchmark::State& state, int format, const char* ext) {
    const std::string path = songFile(format, ext);
    DecodeOptions o;
    o.targetRate = kRate;
    for (auto _ : state) {
        ClipResult r = decodeAudioFile(path, o);
        if (!r.ok()) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(r.clip);
    }
    // Seconds of song handled per second of CPU time: three iterations cover 540 s of audio, so
    // 1.5 s of CPU time would give 360.
    state.counters["audio_s_per_cpu_s"] = benchmark::Counter(180.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeResampleSongMp3(benchmark::State& s) { decodeSong(s, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "mp3"); }
void BM_DecodeResampleSongOgg(benchmark::State& s) { decodeSong(s, SF_FORMAT_OGG | SF_FORMAT_VORBIS, "ogg"); }
void BM_DecodeResampleSongWav(benchmark::State& s) { decodeSong(s, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "wav"); }
// The count is fixed at three because a single iteration already decodes a whole song.
BENCHMARK(BM_DecodeResampleSongMp3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeResampleSongOgg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeResampleSongWav)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
