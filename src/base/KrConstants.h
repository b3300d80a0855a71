// The designer's constants record and the debugging switches behind it.
//
// The record is one shared instance loaded on first use from the resource file
// "KrConstants.json" in the content folder. KrConstants::data() returns it as stored;
// the first access through KrC forces the switches to their safe start values
// (debug, auto, forceMobile and forceLanguage off, hud on) whatever the file says.
#pragma once

#include "platform/math.h"

#include <string>
#include <string_view>
#include <vector>

/// Per-world colours.
struct ColourScheme {
    engine::Color colourBg, colourBarsHit, colourBarsIdle, colourText, colourBarsMiss;
};

/// Colour of each judgment text.
struct ColourSchemeHitMargin {
    engine::Color colourTooEarly, colourVeryEarly, colourLittleEarly, colourPerfect, colourLittleLate,
        colourVeryLate, colourTooLate;
};

class KrConstants {
public:
    bool debug = false;
    bool auto_ = false;  ///< "auto" in the file (a keyword here)
    bool hud = true;
    bool forceMobile = false;
    std::string version;
    bool macRetinaSupport = false;
    bool forceLanguage = false;
    std::string forcedLanguage;  ///< language code, e.g. "en-US"
    std::string latinFont, chineseSimplifiedFont, chineseTraditionalFont, koreanFont, japaneseFont;
    std::vector<ColourScheme> worldColourScheme;
    std::string blurEffectConeTap;  ///< name of the blur shader
    /// Invitation pages of the players' chat groups, opened from the pause menu; empty
    /// (the default) until a group exists, and then the menu shows no button for it.
    std::string discordInviteUrl, qqGroupUrl;
    /// The chat application's identifier for the presence; empty switches it off.
    std::string discordApplicationId;
    ColourSchemeHitMargin hitMarginColours;

    /// The shared record, loaded from the resource on first access (values as stored).
    static KrConstants& data();

    /// Reads a record from JSON text; unknown keys are ignored, missing ones keep their
    /// defaults, malformed values give a warning. Returns false when the text does not parse.
    static bool parse(std::string_view text, KrConstants& out, std::string* error = nullptr);

    /// File read on first access; defaults to the content folder's KrConstants.json.
    static inline std::string resourcePath;

    /// Forgets the shared record so the next access loads it again (tests).
    static void reset();

private:
    friend struct KrC;
    static bool& forcedByKrC();
};

/// The four debugging switches, forwarding to the shared record.
struct KrC {
    /// The record, with the switches forced to their start values on the first access.
    static KrConstants& data();

    static bool debug() { return data().debug; }
    static void setDebug(bool v) { data().debug = v; }
    static bool autoPlay() { return data().auto_; }  ///< the `auto` switch
    static void setAutoPlay(bool v) { data().auto_ = v; }
    static bool hud() { return data().hud; }
    static void setHud(bool v) { data().hud = v; }
    static bool forceMobile() { return data().forceMobile; }
    static void setForceMobile(bool v) { data().forceMobile = v; }

    /// Same as KrConstants::reset().
    static void reset() { KrConstants::reset(); }
};

/// Parses "#rrggbb" or "#rrggbbaa" (the '#' optional); false when malformed.
bool ParseHexColour(std::string_view text, engine::Color& out);
