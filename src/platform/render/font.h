// Fonts: families found through fontconfig, one preferred family per script, and a
// fallback chain so that every character is drawn by a font that has it.
//
// A Font is a small handle. Drawing a character picks, in order: the font's own
// face; for Han, kana and Hangul the CJK face of the matching script; the Latin
// faces; then whatever installed font fontconfig says covers the character. A
// character no installed font has is drawn with the font's own face (its
// missing-glyph box) and reported once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class Script { Latin, ChineseSimplified, ChineseTraditional, Japanese, Korean };

/// A font family with its fallback chain. Cheap to copy and compare.
struct Font {
    int id = 0;  ///< 0 is the default Latin font
    bool operator==(const Font&) const = default;

    /// The installed family `name`; when it is not installed, one warning and the
    /// closest installed family fontconfig offers.
    static Font family(std::string_view name);
    /// The preferred installed family for a script (Noto Sans, Noto Sans CJK SC/TC/JP/KR…).
    static Font forScript(Script script);
    /// The default Latin font.
    static Font defaultFont() { return {}; }

    /// The family actually used.
    const std::string& familyName() const;
    /// The family asked for.
    const std::string& requestedName() const;
};

/// An installed font file as fontconfig matches it for a family and a weight.
struct FontFileMatch {
    std::string file;
    int index = 0;       ///< the face within the file (a collection holds several)
    std::string family;  ///< the family of the face matched
    bool exact = false;  ///< the matched face belongs to the family asked for
    bool bold = false;   ///< the face itself is bold
};
/// Nothing when fontconfig finds no file at all.
std::optional<FontFileMatch> matchFontFile(std::string_view family, bool bold);

/// The script a character belongs to for font choice, or Latin for anything else.
Script scriptOf(char32_t cp);
/// Whether the character is Han, kana or Hangul (lines may break between most of these).
bool isCjk(char32_t cp);

/// Process-wide registry of faces and open fonts. Main thread only.
class FontLibrary {
public:
    static FontLibrary& get();

    Font family(std::string_view name);
    Font forScript(Script script);
    const std::string& familyName(Font f);
    const std::string& requestedName(Font f);

    /// Face that draws `cp` for `font` (see the file comment). `covered` is false when
    /// no installed face has the character; the font's own face is returned then.
    /// Returns -1 only when no font at all is installed.
    int faceFor(Font font, char32_t cp, bool bold, bool& covered);
    /// Whether the font's own face (not the fallbacks) has every visible character.
    /// `firstMissing` gets the first one it lacks.
    bool covers(Font font, std::string_view utf8, char32_t* firstMissing = nullptr);

    /// An open font for a face at a pixel size with style flags (TTF_STYLE_*) and an
    /// outline width. Valid until the next call (older handles may be closed).
    TTF_Font* open(int face, int pixelSize, int style = 0, int outline = 0);
    /// Whether the face needs TTF_STYLE_BOLD to look bold (it is a regular face standing in).
    bool needsSyntheticBold(int face) const;
    const std::string& faceFile(int face) const;
    int faceIndex(int face) const;
    const std::string& faceFamily(int face) const;

    /// Number of faces loaded so far.
    int faceCount() const;
    /// Closes every open font (they reopen on demand).
    void closeAll();

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

private:
    FontLibrary();
    ~FontLibrary();
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
