// songcheck: measures a rendered song against its plan and writes its manifest entry.
//
//   songcheck PLAN.json SONG.wav SONG.ogg KICKS.wav OUT.meta.json
//       Finds beat 0 in the render (the music starts after a silent count-in, so the first
//       sound is the first downbeat), checks levels, lines every kick of the kick-only render
//       up with the beat grid, and checks that the encoded file is not shifted against the
//       render. Exit 1 when a check fails; the reason is printed.
//   songcheck --manifest OUT.json META.json...
//       Joins the entries into the manifest the game reads.
#include "common/analysis.h"
#include "common/audio_io.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace tools;
using Json = nlohmann::ordered_json;

Json readJson(const std::string& path) {
    std::ifstream f(path);
    if (!f) throw std::runtime_error(path + ": cannot open");
    return Json::parse(f);
}

// Written beside the target and renamed over it, so a reader never sees half a file.
void writeJson(const std::string& path, const Json& j) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::trunc);
        f << j.dump(2) << "\n";
        if (!f) throw std::runtime_error(tmp + ": cannot write");
    }
    std::filesystem::rename(tmp, path);
}

double round6(double v) { return std::round(v * 1e6) / 1e6; }

// Where the first downbeat starts: the first sample clearly above the dither floor, walked
// back to where the attack leaves that floor.
std::optional<size_t> findBeatZero(const Audio& a) {
    auto hit = firstAbove(a, 1e-3);
    if (!hit) return std::nullopt;
    size_t i = *hit;
    constexpr double floor = 3.0 / 32768.0;
    auto loud = [&](size_t k) {
        for (const auto& ch : a.channels)
            if (std::fabs(ch[k]) > floor) return true;
        return false;
    };
    while (i > 0 && loud(i - 1)) --i;
    return i;
}

int check(const std::string& planPath, const std::string& wavPath, const std::string& oggPath, const std::string& kicksPath,
          const std::string& outPath) {
    Json plan = readJson(planPath);
    Audio wav = readAudio(wavPath);
    Audio ogg = readAudio(oggPath);
    Audio kicks = readAudio(kicksPath);
    const std::string name = plan["name"];
    const double bpm = plan["bpm"];
    const double crotchet = 60.0 / bpm;
    const double rate = wav.sampleRate;
    std::vector<std::string> problems;

    LevelStats lv = measureLevels(wav);
    LevelStats lo = measureLevels(ogg);
    if (lv.peakDb() > -0.3 || lv.clipped > 0) problems.push_back(fmt::format("render peaks at {:.2f} dBFS: lower the song's gain", lv.peakDb()));
    if (lo.peakDb() > -0.1) problems.push_back(fmt::format("encoded file peaks at {:.2f} dBFS: lower the song's gain", lo.peakDb()));
    if (lv.dcOffset > 2e-3) problems.push_back(fmt::format("DC offset {:.4f}", lv.dcOffset));
    if (ogg.sampleRate != wav.sampleRate) problems.push_back("encoded file has another sample rate");

    auto zero = findBeatZero(wav);
    double firstBeat = zero ? double(*zero) / rate : 0.0;
    double nominal = plan["firstBeatNominalSeconds"];
    if (!zero) problems.push_back("no sound at all");
    else if (std::fabs(firstBeat - nominal) > 0.010)
        problems.push_back(fmt::format("first sound at {:.4f} s, beat 0 was written at {:.4f} s", firstBeat, nominal));

    // Kicks against the grid the level designer uses: beat 0 plus whole beats of 60/bpm. They
    // are found in the kick-only render, where nothing else hides their attacks. A drum
    // sample may open with a moment of near-silence before its attack; that delay is the same
    // for every kick, so it is measured on the first kick and reported, and each kick is
    // then held to the grid shifted by it.
    std::vector<float> mono = mixToMono(wav);
    std::vector<float> kickMono = mixToMono(kicks);
    const double searchRadius = 0.010;
    double attackDelay = 0.0;
    if (!plan["kicks"].empty()) {
        double expected = firstBeat + double(plan["kicks"][0]) * crotchet;
        auto at = transientOnset(kickMono, size_t(std::lround((expected + searchRadius / 2) * rate)), size_t(rate * searchRadius));
        if (at) attackDelay = double(*at) / rate - expected;
    }
    double maxDev = 0.0, sumDev = 0.0;
    size_t found = 0, total = 0;
    for (double kb : plan["kicks"]) {
        ++total;
        double expected = firstBeat + kb * crotchet + attackDelay;
        auto at = transientOnset(kickMono, size_t(std::lround(expected * rate)), size_t(rate * searchRadius / 2));
        if (!at) continue;
        double dev = double(*at) / rate - expected;
        maxDev = std::max(maxDev, std::fabs(dev));
        sumDev += dev;
        ++found;
    }
    if (total > 0 && found * 10 < total * 9) problems.push_back(fmt::format("only {} of {} kicks found in the render", found, total));
    // The synthesiser starts notes on 64-sample blocks (1.33 ms) and reads its clock in whole
    // milliseconds, so a note can land up to about 2.3 ms late; beyond that timing is broken.
    if (maxDev > 0.0025) problems.push_back(fmt::format("a kick lies {:.2f} ms off the beat grid", maxDev * 1e3));

    long lag = zero ? bestLag(mono, mixToMono(ogg), *zero + size_t(rate * 0.05), 64) : 0;
    if (lag != 0) problems.push_back(fmt::format("encoded file is shifted by {} samples", lag));

    double length = double(ogg.frames()) / ogg.sampleRate;
    Json entry;
    entry["file"] = std::filesystem::path(oggPath).filename().string();
    entry["title"] = plan["title"];
    entry["mood"] = plan["mood"];
    entry["key"] = plan["key"];
    entry["bpm"] = bpm;
    entry["beatsPerBar"] = plan["beatsPerBar"];
    entry["firstBeatSeconds"] = round6(firstBeat);
    entry["countInBeats"] = plan["countInBeats"];
    entry["levelOffsetSeconds"] = round6(firstBeat - 4.0 * crotchet);
    entry["lengthSeconds"] = round6(length);
    entry["beats"] = plan["beats"];
    entry["endBeat"] = plan["endBeat"];
    entry["sections"] = Json::array();
    for (const auto& s : plan["sections"]) entry["sections"].push_back({{"name", s["name"]}, {"beat", s["beat"]}, {"bars", s["bars"]}});

    Json report;
    report["peakDb"] = std::round(lv.peakDb() * 100) / 100;
    report["rmsDb"] = std::round(lv.rmsDb() * 100) / 100;
    report["encodedPeakDb"] = std::round(lo.peakDb() * 100) / 100;
    report["dcOffset"] = lv.dcOffset;
    report["renderLatencySeconds"] = round6(firstBeat - nominal);
    report["kickAttackDelayMs"] = std::round(attackDelay * 1e6) / 1e3;
    report["kicks"] = total;
    report["kicksFound"] = found;
    report["kickMaxDeviationMs"] = std::round(maxDev * 1e6) / 1e3;
    report["kickMeanDeviationMs"] = found ? std::round(sumDev / double(found) * 1e6) / 1e3 : 0.0;
    report["encodedLagSamples"] = lag;
    report["problems"] = problems;

    fmt::print("song {}: beat 0 at {:.6f} s (written {:.6f}, render latency {:+.3f} ms), {:.1f} s, peak {:.2f} dBFS, "
               "rms {:.2f} dBFS, kicks {}/{} max {:.3f} ms off grid (kick attack {:+.3f} ms), encoded lag {}\n",
               name, firstBeat, nominal, (firstBeat - nominal) * 1e3, length, lv.peakDb(), lv.rmsDb(), found, total,
               maxDev * 1e3, attackDelay * 1e3, lag);
    for (const auto& p : problems) fmt::print(stderr, "song {}: {}\n", name, p);
    writeJson(outPath, Json{{"entry", entry}, {"check", report}});
    return problems.empty() ? 0 : 1;
}

int manifest(const std::string& outPath, const std::vector<std::string>& metas) {
    Json songs = Json::object();
    for (const auto& m : metas) {
        Json meta = readJson(m);
        std::string file = meta["entry"]["file"];
        songs[std::filesystem::path(file).stem().string()] = meta["entry"];
    }
    writeJson(outPath, Json{{"songs", songs}});
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 3 && std::string(argv[1]) == "--manifest")
            return manifest(argv[2], std::vector<std::string>(argv + 3, argv + argc));
        if (argc == 6) return check(argv[1], argv[2], argv[3], argv[4], argv[5]);
        std::fprintf(stderr, "usage: songcheck PLAN.json SONG.wav SONG.ogg KICKS.wav OUT.meta.json | --manifest OUT.json META.json...\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "songcheck: %s\n", e.what());
        return 1;
    }
}
