/*
 * Checks the level file format in both directions: the exact text a document is written as, and
 * what reading accepts, changes or refuses. Text goes through a lenient JSON parser into a tree,
 * and Decode fills the document from that tree, reporting problems with a severity and a JSON
 * pointer to the place. An error makes Decode return false and leaves the document as it was,
 * while a warning lets it go on. Event kinds and their properties come from the shared registry
 * that the base fixture installs.
 */
#include "EventFixture.h"
#include "level/LevelData.h"
#include "level/LevelTextFormat.h"
#include "platform/json_lenient.h"

#include <cmath>
#include <random>

using namespace Vorlo;
using nlohmann::ordered_json;

namespace {

class LevelFormat : public EventFixture {
protected:
    // Encode leaves a comma before the closing brace of an event without properties, as in
    // "Twirl", }, so its output needs the lenient parser. On a parse error the test is marked
    // failed and goes on with a null tree.
    static ordered_json parse(const std::string& text) {
        auto r = engine::parseLenientJson(text);
        EXPECT_TRUE(r) << r.error.describe();
        return r ? *r.value : ordered_json();
    }
    LevelEvent speed(int floor, float bpm) {
        LevelEvent e(floor, LevelEventType::SetSpeed);
        *e.get("beatsPerMinute") = bpm;
        return e;
    }
    // Both arguments are inner text without the outer braces or brackets, so a caller can join
    // further members or events with commas.
    static std::string minimal(const std::string& settings, const std::string& actions = "") {
        return "{ \"pathData\": \"RR\", \"settings\": {" + settings + "}, \"actions\": [" + actions + "] }";
    }
    // Tests edit this text by search and fixed length, 11 characters for "offset": 5 and 10 for
    // "bpm": 120, so a changed value or spacing here breaks them.
    static constexpr const char* kSettings =
        R"("songFilename": "a.ogg", "artist": "A", "song": "S", "author": "Me", "bpm": 120, "volume": 80, "offset": 5)";
};

}  // namespace

TEST_F(LevelFormat, NewDocumentIsWrittenInTheExactLayout) {
    const char* expected =
        "{\n"
        "\t\"pathData\": \"RRRRRRRRRR\", \n"
        "\t\"settings\":\n"
        "\t{\n"
        "\t\t\"version\": 0, \n"
        "\t\t\"songFilename\": \"\", \n"
        "\t\t\"artist\": \"Artist\", \n"
        "\t\t\"song\": \"Song\", \n"
        "\t\t\"author\": \"Author\", \n"
        "\t\t\"bpm\": 160, \n"
        "\t\t\"volume\": 100, \n"
        "\t\t\"pitch\": 0, \n"
        "\t\t\"offset\": 0 \n"
        "\t},\n"
        "\t\"actions\":\n"
        "\t[\n"
        "\t]\n"
        "}\n";
    EXPECT_EQ(LevelData().Encode(), expected);
}

TEST_F(LevelFormat, EventsAreWrittenByFloorOnePerLine) {
    LevelData d;
    d.levelEvents.push_back(speed(5, 200));
    // This Twirl enters before the SetSpeed on the same floor and must stay before it: the sort by
    // floor is stable, because the last event on a floor decides its icon.
    d.levelEvents.push_back(LevelEvent(2, LevelEventType::Twirl));
    d.levelEvents.push_back(speed(3, 200));
    d.levelEvents.push_back(speed(2, 90.5f));
    std::string text = d.Encode();
    const char* expected =
        "\t[\n"
        "\t\t{ \"floor\": 2, \"eventType\": \"Twirl\", },\n"
        "\t\t{ \"floor\": 2, \"eventType\": \"SetSpeed\", \"beatsPerMinute\": 90.5 },\n"
        "\t\t{ \"floor\": 3, \"eventType\": \"SetSpeed\", \"beatsPerMinute\": 200 },\n"
        "\t\t{ \"floor\": 5, \"eventType\": \"SetSpeed\", \"beatsPerMinute\": 200 }\n"
        "\t]\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    LevelEvent noFloor(LevelEvent::NoFloor, LevelEventType::Twirl);
    EXPECT_EQ(noFloor.Encode(), "\"eventType\": \"Twirl\", ") << "floor -1 is left out";

    LevelData back;
    ASSERT_TRUE(back.Decode(parse(text)));
    ASSERT_EQ(back.levelEvents.size(), 4u);
    EXPECT_EQ(back.levelEvents[0].eventType, LevelEventType::Twirl) << "read back in file order, by floor";
    EXPECT_EQ(back.levelEvents[3].floor, 5);
}

TEST_F(LevelFormat, FloatsUseSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // Plain digits reach from 0.0001 to 9999999; at 0.00001 and 10000000 the exponent form starts,
    // with a sign and at least two digits. 12345678 is rounded to seven digits as 1.234568E+07.
    // 99999999 has no float of its own and is stored as 100000000, hence 1E+08.
    const Case cases[] = {
        {160, "160"},           {0, "0"},
        {-0.f, "0"},            {0.25f, "0.25"},
        {0.1f, "0.1"},          {-2.5f, "-2.5"},
        {1.f / 3, "0.3333333"}, {123.4567f, "123.4567"},
        {0.0001f, "0.0001"},    {0.00001f, "1E-05"},
        {0.000123456f, "0.000123456"}, {1.5e-7f, "1.5E-07"},
        {1234567, "1234567"},   {9999999, "9999999"},
        {10000000, "1E+07"},    {12345678, "1.234568E+07"},
        {99999999.f, "1E+08"},    {3.4028235e38f, "3.402823E+38"},
        {1e-45f, "1.401298E-45"},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelText::FormatFloat(c.value), c.text) << c.value;
    EXPECT_EQ(LevelText::FormatFloat(std::nanf("")), "0") << "never writes text that is not JSON";
}

TEST_F(LevelFormat, TextsAreEscapedAndReadBackUnchanged) {
    const std::string texts[] = {
        "say \"hi\"", "back\\slash", "two\nlines", "tab\there", "cr\rhere", std::string("ctl\x01\x1f end"),
        "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9", "",
    };
    for (const std::string& t : texts) {
        LevelData d;
        d.artist = t;
        d.song = t;
        d.author = t;
        std::string text = d.Encode();
        // These documents hold no events, so even a strict parser must take the text.
        EXPECT_TRUE(ordered_json::accept(text)) << "strict JSON for " << t;
        LevelData back;
        ASSERT_TRUE(back.Decode(parse(text))) << t;
        EXPECT_EQ(back.artist, t);
        EXPECT_EQ(back.song, t);
        EXPECT_EQ(back.author, t);
    }
    EXPECT_EQ(LevelText::QuoteText("a\"b\\c\nd\te\x02"), "\"a\\\"b\\\\c\\nd\\te\\u0002\"");
}

TEST_F(LevelFormat, WriteReadWriteGivesTheSameBytes) {
    std::mt19937 rng(42);
    // Seven digits may round a tempo, so the two texts are compared and not the floats. In this
    // range that works: near 999 floats lie about 0.00006 apart while the last printed digit is
    // worth 0.0001, so a printed tempo reads back to a float that prints the same.
    std::uniform_real_distribution<float> tempo(1, 999);
    LevelData d;
    d.pathData = "RULD/TEZCQ>B<G9";
    d.songFilename = "song.ogg";
    d.bpm = 133.3333f;
    d.offset = -250;
    d.volume = 70;
    // With 220 events on 50 floors some must share a floor, so the bytes match only if such events
    // keep their order in both writes.
    for (int k = 0; k < 200; ++k) d.levelEvents.push_back(speed(int(rng() % 50), tempo(rng)));
    for (int k = 0; k < 20; ++k) d.levelEvents.push_back(LevelEvent(int(rng() % 50), LevelEventType::Twirl));
    // The assigned type decides which alternative the variant holds, hence std::string, EnumValue
    // and int32_t; the checks at the end ask for the same types with std::get.
    LevelEvent camera(7, LevelEventType::MoveCamera);
    *camera.get("tint") = std::string("ff00ff80");
    *camera.get("ease") = EnumValue{3};
    *camera.get("duration") = int32_t(-12);
    *camera.get("snap") = false;
    *camera.get("zoom") = 1e-6f;
    d.levelEvents.push_back(camera);

    std::string first = d.Encode();
    LevelData back;
    ASSERT_TRUE(back.Decode(parse(first)));
    EXPECT_EQ(back.Encode(), first);
    EXPECT_EQ(back.songFilename, "song.ogg");
    EXPECT_EQ(back.offset, -250);
    // Sorting by floor has moved the camera event, so it is searched for. The pointer leads into
    // back.levelEvents and holds only while that list stays unchanged.
    const LevelEvent* cam = nullptr;
    for (const LevelEvent& e : back.levelEvents)
        if (e.eventType == LevelEventType::MoveCamera) cam = &e;
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(std::get<EnumValue>(*cam->get("ease")).value, 3);
    EXPECT_EQ(std::get<std::string>(*cam->get("tint")), "ff00ff80");
    EXPECT_EQ(std::get<bool>(*cam->get("snap")), false);
}

TEST_F(LevelFormat, DecodeReadsSettingsAndIgnoresVersionPitchAndUnknownKeys) {
    struct Case {
        const char* offset;
        int32_t expected;
    };
    // Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -1.5 gives -2. The largest
    // 32-bit value must come out exact, which a detour through float would spoil, as its nearest
    // float is 2147483648.
    const Case cases[] = {{"12.5", 12}, {"13.5", 14}, {"-0.5", 0}, {"-1.5", -2}, {"7", 7}, {"2147483647", 2147483647}};
    for (const Case& c : cases) {
        LevelData d;
        std::string settings = std::string(kSettings);
        settings.replace(settings.find("\"offset\": 5"), 11, std::string("\"offset\": ") + c.offset);
        ASSERT_TRUE(d.Decode(parse(minimal(settings + R"(, "pitch": 3, "version": 9, "extra": [1])")))) << c.offset;
        EXPECT_EQ(d.offset, c.expected) << c.offset;
        EXPECT_EQ(d.pitch, 0.f) << "pitch is never read";
        EXPECT_EQ(d.bpm, 120.f);
        EXPECT_EQ(d.volume, 80);
        EXPECT_EQ(d.pathData, "RR");
    }
    LevelData d;
    ASSERT_TRUE(d.Decode(parse(R"({ "pathData": 5, "settings": { "songFilename": null, "artist": 1, "song": [], "author": {},
        "bpm": 99.5, "volume": 100, "offset": 0 }, "actions": [] })")));
    EXPECT_EQ(d.pathData, "") << "a text member holding no text reads as empty text";
    EXPECT_EQ(d.artist, "");
    EXPECT_EQ(d.bpm, 99.5f);
}

TEST_F(LevelFormat, BadLevelsLeaveTheDocumentUnchanged) {
    struct Case {
        std::string text;
        const char* pointer;
        const char* needle;
    };
    std::string s = kSettings;
    // Takes one member out of kSettings. For a key in the middle the erase includes the ", "
    // behind it. offset is last and has none, so all from there to the end goes, and the two pops
    // remove the space and then the comma left in front.
    auto without = [&](const char* key) {
        std::string t = s;
        size_t at = t.find(std::string("\"") + key + "\"");
        size_t end = t.find(", ", at);
        t.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
        if (!t.empty() && t.back() == ' ') t.pop_back();
        if (!t.empty() && t.back() == ',') t.pop_back();
        return t;
    };
    // Puts the member at the end with a new value. The value is raw JSON, so a string brings its
    // own quotes.
    auto with = [&](const char* key, const char* value) {
        std::string t = without(key);
        return t + ", \"" + key + "\": " + value;
    };
    // A missing member is reported at the object that lacks it, a bad value at the member itself,
    // and an event by its place in the file, as in /actions/1. The tempo limit is one on the beat,
    // 60 / bpm: 0.09 gives about 667 s and 61000 about 0.00098 s, both outside 0.001 to 600 s.
    const Case cases[] = {
        {R"({ "settings": {}, "actions": [] })", "", "\"pathData\" is missing"},
        {R"({ "pathData": "R", "actions": [] })", "", "\"settings\" is missing"},
        {R"({ "pathData": "R", "settings": {} })", "", "\"actions\" is missing"},
        {minimal(without("songFilename")), "/settings", "\"songFilename\" is missing"},
        {minimal(without("bpm")), "/settings", "\"bpm\" is missing"},
        {minimal(without("offset")), "/settings", "\"offset\" is missing"},
        {minimal(without("author")), "/settings", "\"author\" is missing"},
        {minimal(with("bpm", "0")), "/settings/bpm", "must give a beat"},
        {minimal(with("bpm", "-120")), "/settings/bpm", "must give a beat"},
        {minimal(with("bpm", "1e300")), "/settings/bpm", "must give a beat"},
        // Above 0, yet a beat of 6e39 s: the clock would never reach the first floor.
        {minimal(with("bpm", "1E-38")), "/settings/bpm", "must give a beat"},
        {minimal(with("bpm", "0.09")), "/settings/bpm", "0.001 to 600 seconds"},
        {minimal(with("bpm", "61000")), "/settings/bpm", "0.1 to 60000 bpm"},
        {minimal(with("bpm", "\"fast\"")), "/settings/bpm", "must be a number"},
        {minimal(with("volume", "1e12")), "/settings/volume", "32-bit"},
        {minimal(with("offset", "true")), "/settings/offset", "32-bit"},
        {minimal(s, R"({"floor": 1, "eventType": "SetSpeed", "beatsPerMinute": 0})"), "/actions/0/beatsPerMinute", "must give a beat"},
        {minimal(s, R"({"floor": 1, "eventType": "SetSpeed", "beatsPerMinute": -60})"), "/actions/0/beatsPerMinute", "must give a beat"},
        // 60 / bpm / speed overflows the float the clock keeps it in.
        {minimal(s, R"({"floor": 1, "eventType": "Twirl"}, {"floor": 2, "eventType": "SetSpeed", "beatsPerMinute": 1e-38})"),
         "/actions/1/beatsPerMinute", "must give a beat"},
        // A beat of 2e-37 s: floors no frame could ever tell apart.
        {minimal(s, R"({"floor": 1, "eventType": "SetSpeed", "beatsPerMinute": 3e38})"), "/actions/0/beatsPerMinute", "must give a beat"},
        {minimal(s, R"({"floor": 1, "eventType": "LevelSettings"})"), "/actions/0/eventType", "has no definition"},
        {minimal(s, R"({"floor": 1, "eventType": "MoveCamera", "ease": "Bouncy"})"), "/actions/0/ease", "no value of Ease"},
        {minimal(s, R"({"floor": 1, "eventType": "MoveCamera", "snap": 1})"), "/actions/0/snap", "true or false"},
        {minimal(s, R"({"floor": "one", "eventType": "Twirl"})"), "/actions/0/floor", "whole number"},
        {minimal(s, R"(3)"), "/actions/0", "JSON object"},
        {"[1, 2]", "", "not a JSON object"},
    };
    for (const Case& c : cases) {
        LevelData d;
        // The document has content of its own, so a Decode that filled members before it met the
        // error would change the encoding.
        d.pathData = "UNCHANGED";
        d.levelEvents.push_back(speed(1, 99));
        std::string before = d.Encode();
        std::vector<LevelProblem> problems;
        EXPECT_FALSE(d.Decode(parse(c.text), &problems)) << c.text;
        EXPECT_EQ(d.Encode(), before) << c.text;
        // The expected error need not come first, as one bad level may raise several problems.
        bool found = false;
        for (const LevelProblem& p : problems)
            found |= p.severity == LevelProblem::Severity::Error && p.pointer == c.pointer &&
                     p.message.find(c.needle) != std::string::npos;
        EXPECT_TRUE(found) << c.text << "\nfirst problem: " << (problems.empty() ? "none" : problems[0].pointer + " " + problems[0].message);
    }
}

TEST_F(LevelFormat, TempoLimitsAreReadAndATinyTempoTheWriterMakesIsRefused) {
    // The edges of the range read, at the level's tempo and after a SetSpeed.
    for (const char* bpm : {"0.1", "60000"}) {
        SCOPED_TRACE(bpm);
        std::string settings = std::string(kSettings);
        settings.replace(settings.find("\"bpm\": 120"), 10, std::string("\"bpm\": ") + bpm);
        LevelData d;
        // Both edges belong to the range: 60 / 0.1 is 600 s and 60 / 60000 is 0.001 s.
        EXPECT_TRUE(d.Decode(parse(minimal(settings, R"({"floor": 1, "eventType": "SetSpeed", "beatsPerMinute": 0.1},
            {"floor": 2, "eventType": "SetSpeed", "beatsPerMinute": 60000})"))));
    }
    // The writer puts any float it is given into the file; the reader refuses it.
    LevelData tiny;
    // 1e-38 lies below the smallest normal float, about 1.18e-38, where fewer bits are left, so
    // the stored value prints as 9.999999E-39.
    tiny.bpm = 1e-38f;
    std::string text = tiny.Encode();
    EXPECT_NE(text.find("\"bpm\": 9.999999E-39"), std::string::npos) << text;
    LevelData d;
    std::vector<LevelProblem> problems;
    EXPECT_FALSE(d.Decode(parse(text), &problems));
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].pointer, "/settings/bpm");
    EXPECT_EQ(problems[0].message, "\"bpm\" must give a beat of 0.001 to 600 seconds (0.1 to 60000 bpm)");
}

TEST_F(LevelFormat, AKindInAnotherLetterCaseFindsItsDefinition) {
    LevelData d;
    // The kind is matched without regard to case, and the event is written with the spelling of
    // the definition, not the one read.
    ASSERT_TRUE(d.Decode(parse(minimal(kSettings, R"({"floor": 3, "eventType": "setspeed", "beatsPerMinute": 240})"))));
    ASSERT_EQ(d.levelEvents.size(), 1u);
    const LevelEvent& e = d.levelEvents[0];
    EXPECT_EQ(e.eventType, LevelEventType::SetSpeed);
    ASSERT_NE(e.info, nullptr);
    EXPECT_EQ(std::get<float>(*e.get("beatsPerMinute")), 240.f);
    EXPECT_EQ(e.Encode(), "\"floor\": 3, \"eventType\": \"SetSpeed\", \"beatsPerMinute\": 240 ");
}

TEST_F(LevelFormat, AnUnknownKindIsKeptAndWrittenBackAsRead) {
    engine::log::Capture capture;
    LevelData d;
    std::vector<LevelProblem> problems;
    ASSERT_TRUE(d.Decode(parse(minimal(kSettings, R"({"floor": 4, "eventType": "Confetti", "colour": "red\t!", "n": [1, 2.5, {"x": null}]},
        {"floor": 1, "eventType": "Twirl"})")), &problems));
    EXPECT_EQ(capture.count(engine::LogLevel::Warning,
                            "ParseEnum(): Returned default value None because couldn't find string value Confetti"), 1);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].severity, LevelProblem::Severity::Warning);
    ASSERT_EQ(d.levelEvents.size(), 2u);
    // Kind None with empty data marks an event the registry cannot describe. Its members are kept
    // as read, which lets Encode write Confetti back under its own name.
    EXPECT_EQ(d.levelEvents[0].eventType, LevelEventType::None);
    EXPECT_TRUE(d.levelEvents[0].data.empty());
    std::string text = d.Encode();
    // Floor 4 now comes last, after the Twirl on floor 1, so no comma follows its brace. The
    // nested array loses its spaces but not its values, and a second read and write changes
    // nothing more.
    EXPECT_NE(text.find("\t\t{ \"floor\": 4, \"eventType\": \"Confetti\", \"colour\": \"red\\t!\", \"n\": [1,2.5,{\"x\":null}] }\n"),
              std::string::npos)
        << text;
    LevelData again;
    ASSERT_TRUE(again.Decode(parse(text)));
    EXPECT_EQ(again.Encode(), text);
}

TEST_F(LevelFormat, AMissingPropertyTakesItsDefaultWithAWarning) {
    engine::log::Capture capture;
    LevelData d;
    ASSERT_TRUE(d.Decode(parse(minimal(kSettings, R"({"floor": 2, "eventType": "SetSpeed"}, {"eventType": "Twirl"})"))));
    // 160 comes from the property's definition; the level's own tempo, 120 in kSettings, plays no
    // part.
    EXPECT_EQ(std::get<float>(*d.levelEvents[0].get("beatsPerMinute")), 160.f);
    // An event without a floor is no error either.
    EXPECT_EQ(d.levelEvents[1].floor, LevelEvent::NoFloor);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning,
                            "Property beatsPerMinute wasn't found on LevelEvent SetSpeed\nResetting beatsPerMinute to: 160"),
              1);
}

TEST_F(LevelFormat, AnUntypedPropertyIsReadButNotWritten) {
    engine::log::Capture capture;
    LevelEvent e(1, LevelEventType::MoveCamera);
    // The writer has no form for the property named where, so it logs one warning, leaves the
    // member out and goes on.
    std::string text = e.Encode();
    EXPECT_EQ(text.find("where"), std::string::npos);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning, "where not parsed!"), 1);
    EXPECT_NE(text.find("\"zoom\": 1.5, "), std::string::npos) << "the last written member keeps its comma";
}

TEST_F(LevelFormat, SongFileNamesMustBeBare) {
    struct Case {
        std::string name;
        bool safe;
    };
    // A name passes when it holds no slash, backslash, colon or NUL and is not exactly "." or
    // ".."; leading dots as in ..hidden.wav are allowed. The length 7 keeps the NUL inside the
    // string, where a plain literal would end after the a.
    const Case cases[] = {
        {"song.ogg", true},      {"my song (v2).mp3", true}, {"..hidden.wav", true}, {"", true},
        {"../song.ogg", false},  {"/etc/passwd", false},     {"sub/song.ogg", false}, {"..", false},
        {".", false},            {"a\\b.ogg", false},         {"C:song.ogg", false},
        {std::string("a\0b.ogg", 7), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelData::IsSafeSongFilename(c.name), c.safe) << c.name;
        LevelData d;
        ordered_json tree = parse(minimal(kSettings));
        // The name is set in the tree and not spliced into the text, so backslash and NUL need no
        // escaping.
        tree["settings"]["songFilename"] = c.name;
        std::vector<LevelProblem> problems;
        ASSERT_TRUE(d.Decode(tree, &problems)) << "an unsafe name is a warning, not a failure";
        // A refused name is replaced by empty text and costs one warning; an empty name is
        // accepted and raises none.
        EXPECT_EQ(d.songFilename, c.safe ? c.name : "") << c.name;
        EXPECT_EQ(problems.size(), c.safe ? 0u : 1u) << c.name;
    }
}
