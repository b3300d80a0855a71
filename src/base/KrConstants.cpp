/*
 * Loads the designer's JSON record on first use into one heap instance and hands out references to
 * it. Parsing writes field by field over a record that already holds defaults, so absent or
 * wrongly typed entries leave the earlier value standing. Access through KrC goes to the same
 * instance but first sets the debugging switches to fixed values, once per load. Resetting drops
 * the record and the mark of that step together.
 */
#include "base/KrConstants.h"
#include "base/DataFolders.h"

#include "platform/json_lenient.h"
#include "platform/log.h"

#include <fstream>
#include <memory>
#include <sstream>

using nlohmann::ordered_json;

namespace {

// A null pointer means "not loaded yet": KrConstants::data() fills it and reset() empties it.
// Returning a reference to the pointer lets both change the same one.
std::unique_ptr<KrConstants>& shared() {
    static std::unique_ptr<KrConstants> record;
    return record;
}

void readBool(const ordered_json& o, const char* key, bool& out) {
    auto it = o.find(key);
    if (it == o.end()) return;
    // Just a JSON true or false is accepted; a number such as 1 gives the warning and leaves the
    // default.
    if (it->is_boolean()) out = it->get<bool>();
    else engine::log::warningf("KrConstants: \"{}\" should be true or false", key);
}

void readText(const ordered_json& o, const char* key, std::string& out) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if (it->is_string()) out = it->get<std::string>();
    else engine::log::warningf("KrConstants: \"{}\" should be a text", key);
}

void readColour(const ordered_json& o, const char* key, engine::Color& out) {
    auto it = o.find(key);
    if (it == o.end()) return;
    // The type is tested first because get<std::string>() throws on another type. A failed
    // ParseHexColour leaves out untouched, so the default colour survives the warning.
    if (!it->is_string() || !ParseHexColour(it->get<std::string>(), out))
        engine::log::warningf("KrConstants: \"{}\" should be a colour like \"#ff8800\"", key);
}

}  // namespace

bool ParseHexColour(std::string_view text, engine::Color& out) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    uint32_t v = 0;
    for (char c : text) {
        uint32_t d;
        if (c >= '0' && c <= '9') d = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') d = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = uint32_t(c - 'A' + 10);
        else return false;
        // Each digit moves the earlier ones up four bits, so "ff8800" ends as 0xff8800; eight
        // digits exactly fill the 32 bits.
        v = v * 16 + d;
    }
    // The digit count must choose the reading, as "ff8800" and "00ff8800" give the same number.
    // out is written here alone, after every digit has passed.
    out = text.size() == 6 ? engine::Color::hex(v) : engine::Color::hexa(v);
    return true;
}

bool KrConstants::parse(std::string_view text, KrConstants& out, std::string* error) {
    auto parsed = engine::parseLenientJson(text);
    // Text that parses to something other than an object, such as an array, fails too. Both
    // failures return before a field is written, so out keeps its contents.
    if (!parsed || !parsed.value->is_object()) {
        if (error) *error = parsed ? "the record is not a JSON object" : parsed.error.describe();
        return false;
    }
    const ordered_json& o = *parsed.value;
    readBool(o, "debug", out.debug);
    readBool(o, "auto", out.auto_);
    readBool(o, "hud", out.hud);
    readBool(o, "forceMobile", out.forceMobile);
    readText(o, "version", out.version);
    readBool(o, "macRetinaSupport", out.macRetinaSupport);
    readBool(o, "forceLanguage", out.forceLanguage);
    readText(o, "forcedLanguage", out.forcedLanguage);
    readText(o, "latinFont", out.latinFont);
    readText(o, "chineseSimplifiedFont", out.chineseSimplifiedFont);
    readText(o, "chineseTraditionalFont", out.chineseTraditionalFont);
    readText(o, "koreanFont", out.koreanFont);
    readText(o, "japaneseFont", out.japaneseFont);
    readText(o, "blurEffectConeTap", out.blurEffectConeTap);
    readText(o, "discordInviteUrl", out.discordInviteUrl);
    readText(o, "qqGroupUrl", out.qqGroupUrl);
    readText(o, "discordApplicationId", out.discordApplicationId);
    if (auto it = o.find("worldColourScheme"); it != o.end() && it->is_array()) {
        // An array in the file replaces the whole list, even when it is empty. Entries that are
        // not objects are skipped without leaving a gap, so the ones after them move down an
        // index.
        out.worldColourScheme.clear();
        for (const auto& s : *it) {
            if (!s.is_object()) continue;
            ColourScheme c;
            readColour(s, "colourBg", c.colourBg);
            readColour(s, "colourBarsHit", c.colourBarsHit);
            readColour(s, "colourBarsIdle", c.colourBarsIdle);
            readColour(s, "colourText", c.colourText);
            readColour(s, "colourBarsMiss", c.colourBarsMiss);
            out.worldColourScheme.push_back(c);
        }
    }
    // Each colour is read on its own, so an object naming just some of them changes those and
    // keeps the rest.
    if (auto it = o.find("hitMarginColours"); it != o.end() && it->is_object()) {
        ColourSchemeHitMargin& h = out.hitMarginColours;
        readColour(*it, "colourTooEarly", h.colourTooEarly);
        readColour(*it, "colourVeryEarly", h.colourVeryEarly);
        readColour(*it, "colourLittleEarly", h.colourLittleEarly);
        readColour(*it, "colourPerfect", h.colourPerfect);
        readColour(*it, "colourLittleLate", h.colourLittleLate);
        readColour(*it, "colourVeryLate", h.colourVeryLate);
        readColour(*it, "colourTooLate", h.colourTooLate);
    }
    return true;
}

KrConstants& KrConstants::data() {
    auto& record = shared();
    if (!record) {
        // The record is stored before the file is read, so a failed read leaves the defaults in
        // place and later calls do not try the file again until reset().
        record = std::make_unique<KrConstants>();
        std::string path = resourcePath.empty() ? (DataFolders::content() / "KrConstants.json").string() : resourcePath;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!in) engine::log::warningf("KrConstants: cannot read {}; using defaults", path);
        else if (!parse(text.str(), *record, &error))
            engine::log::warningf("KrConstants: {}: {}; using defaults", path, error);
    }
    return *record;
}

bool& KrConstants::forcedByKrC() {
    static bool forced = false;
    return forced;
}

// Destroys the record, so references obtained earlier from data() must not be used afterwards. The
// mark has to be cleared too, or KrC would hand out the reloaded record with the file's own switch
// values.
void KrConstants::reset() {
    shared().reset();
    forcedByKrC() = false;
}

KrConstants& KrC::data() {
    KrConstants& record = KrConstants::data();
    // Because this runs once per load, later calls of setDebug() and the other setters last. The
    // record is shared, so readers of KrConstants::data() also see the forced values from here on.
    if (!KrConstants::forcedByKrC()) {
        KrConstants::forcedByKrC() = true;
        record.debug = false;
        record.auto_ = false;
        record.forceMobile = false;
        record.forceLanguage = false;
        record.hud = true;
    }
    return record;
}
