// songgen: composes one song of content/songs/songs.json as a standard MIDI file.
//
//   songgen SONGS_JSON NAME OUT.mid OUT.plan.json   compose song NAME; also writes the kick
//                                                   drum alone as OUT.kicks.mid
//   songgen --names SONGS_JSON                      print the song names, one per line
//
// The plan file tells the render check where beat 0, the sections and every kick lie.
#include "songgen/composer.h"
#include "songgen/song_spec.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace {

using namespace tools::song;

nlohmann::ordered_json readJson(const std::string& path) {
    std::ifstream f(path);
    if (!f) throw SpecError(path + ": cannot open");
    try {
        return nlohmann::ordered_json::parse(f);
    } catch (const nlohmann::json::parse_error& e) {
        throw SpecError(path + ": " + e.what());
    }
}

nlohmann::ordered_json planJson(const SongSpec& spec, const Plan& plan) {
    nlohmann::ordered_json j;
    j["name"] = spec.name;
    j["title"] = spec.title;
    j["mood"] = spec.mood;
    j["bpm"] = spec.bpm;
    j["beatsPerBar"] = spec.beatsPerBar;
    j["key"] = spec.keyName;
    j["countInBeats"] = spec.countInBeats;
    j["firstBeatNominalSeconds"] = plan.firstBeatSeconds;
    j["endBeat"] = plan.endBeat;
    j["beats"] = plan.beats;
    j["lastEventSeconds"] = plan.lastEventSeconds;
    auto& secs = j["sections"] = nlohmann::ordered_json::array();
    for (const auto& s : plan.sections) secs.push_back({{"name", s.name}, {"beat", s.startBeat}, {"bars", s.bars}, {"energy", s.energy}});
    j["kicks"] = plan.kicks;
    return j;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--names") {
            for (const auto& s : parseSongs(readJson(argv[2]))) fmt::print("{}\n", s.name);
            return 0;
        }
        if (argc != 5) {
            std::fprintf(stderr, "usage: songgen SONGS_JSON NAME OUT.mid OUT.plan.json | --names SONGS_JSON\n");
            return 2;
        }
        auto songs = parseSongs(readJson(argv[1]));
        const SongSpec* spec = nullptr;
        for (const auto& s : songs)
            if (s.name == argv[2]) spec = &s;
        if (!spec) throw SpecError(std::string("no song named \"") + argv[2] + "\" in " + argv[1]);
        Composition c = compose(*spec);
        writeMidiFile(argv[3], kTicksPerBeat, c.tracks);
        std::string stem = argv[3];
        stem = stem.substr(0, stem.size() - (stem.ends_with(".mid") ? 4 : 0)) + ".kicks.mid";
        writeMidiFile(stem, kTicksPerBeat, c.kickStem);
        std::ofstream plan(argv[4], std::ios::trunc);
        plan << planJson(*spec, c.plan).dump(1) << "\n";
        if (!plan) throw SpecError(std::string(argv[4]) + ": cannot write");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "songgen: %s\n", e.what());
        return 1;
    }
}
