/*
 * Turns a family name, script or character into an installed font file through fontconfig and
 * opens it with SDL_ttf. A Font id indexes a list of family records, and each record points at
 * faces, which keep a small probe font open for glyph tests. faceFor picks a face number for one
 * character, and open turns that number into a font of a given size and style. Family, script and
 * fontconfig fallback answers are kept for the life of the library, while sized fonts sit in a
 * bounded cache that closes the least recently used first.
 */
#include "platform/render/font.h"

#include "platform/log.h"
#include "platform/render/utf8.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VORLO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLO_ASAN 1
#endif
#endif
#ifdef VORLO_ASAN
// fontconfig 2.14 loses a few bytes while parsing its configuration at start-up;
// keep that out of the leak reports of every program that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace engine {
namespace {

bool inRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

bool isHangul(char32_t c) {
    return inRange(c, 0x1100, 0x11FF) || inRange(c, 0x3130, 0x318F) || inRange(c, 0xA960, 0xA97F) ||
           inRange(c, 0xAC00, 0xD7FF);
}
bool isKana(char32_t c) {
    return inRange(c, 0x3040, 0x30FF) || inRange(c, 0x31F0, 0x31FF) || inRange(c, 0xFF66, 0xFF9F);
}
bool isHan(char32_t c) {
    return inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0x3400, 0x4DBF) || inRange(c, 0xF900, 0xFAFF) ||
           inRange(c, 0x20000, 0x2FFFF) || inRange(c, 0x2E80, 0x2FDF);
}

// Characters that need no glyph: controls and zero-width marks.
bool ignorable(char32_t c) {
    return c < 0x20 || c == 0x7F || inRange(c, 0x200B, 0x200F) || c == 0xFEFF;
}

// Folds ASCII letters only and ignores the locale; the bytes of UTF-8 names outside ASCII pass
// through unchanged.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return out;
}

// Preferred families per script, best first.
const std::vector<std::string>& preferredFamilies(Script s) {
    // Indexed by the numeric value of Script, so the rows must stay in the order of the enum, and
    // a new script needs a row here and a slot in scriptFamily.
    static const std::array<std::vector<std::string>, 5> lists = {{
        {"Noto Sans", "DejaVu Sans"},
        {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Zen Hei", "Droid Sans Fallback"},
        {"Noto Sans CJK TC", "Source Han Sans TC", "WenQuanYi Zen Hei", "Droid Sans Fallback"},
        {"Noto Sans CJK JP", "Source Han Sans", "IPAGothic", "Droid Sans Fallback"},
        {"Noto Sans CJK KR", "Source Han Sans K", "NanumGothic", "Droid Sans Fallback"},
    }};
    return lists[size_t(s)];
}

const char* langOf(Script s) {
    switch (s) {
        case Script::Latin: return "en";
        case Script::ChineseSimplified: return "zh-cn";
        case Script::ChineseTraditional: return "zh-tw";
        case Script::Japanese: return "ja";
        case Script::Korean: return "ko";
    }
    return "en";
}

using Match = FontFileMatch;

// Takes ownership of `pat` and destroys it whether or not a match is found. An empty
// `wantedFamily` leaves `exact` false.
std::optional<Match> matchPattern(FcPattern* pat, std::string_view wantedFamily) {
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!m) return std::nullopt;
    Match out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(m, FC_FILE, 0, &file) != FcResultMatch || !file) {
        FcPatternDestroy(m);
        return std::nullopt;
    }
    // The strings belong to `m`, so they are copied before it is destroyed.
    out.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(m, FC_INDEX, 0, &out.index);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
    // Semibold faces already count as bold, so they get no synthetic bold on top.
    out.bold = weight >= FC_WEIGHT_DEMIBOLD;
    const std::string want = lower(wantedFamily);
    FcChar8* fam = nullptr;
    // A face can list several family names, for example one per language. The first is reported
    // unless a later one equals the request, ignoring ASCII case; then that one is reported and
    // the match is exact.
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
        std::string name = reinterpret_cast<const char*>(fam);
        if (i == 0) out.family = name;
        if (!want.empty() && lower(name) == want) {
            out.exact = true;
            out.family = name;
        }
    }
    FcPatternDestroy(m);
    return out;
}

// fontconfig answers with its nearest font even when the family is not installed, so callers must
// look at `exact` before treating the result as the family they asked for.
std::optional<Match> matchFamily(std::string_view family, bool bold) {
    FcPattern* pat = FcPatternCreate();
    std::string f(family);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    return matchPattern(pat, family);
}

std::optional<Match> matchLang(Script s) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(langOf(s)));
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    return matchPattern(pat, {});
}

std::optional<Match> matchChar(char32_t cp) {
    FcPattern* pat = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, FcChar32(cp));
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
    // The pattern holds its own reference to the set, so ours can be released here.
    FcCharSetDestroy(cs);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    return matchPattern(pat, {});
}

}  // namespace

// The order of the tests matters because the ranges overlap: U+FF71 is halfwidth kana and also
// lies in FF00–FFEF, and must come out as Japanese. Han characters shared between the languages go
// to Simplified Chinese.
Script scriptOf(char32_t cp) {
    if (isHangul(cp)) return Script::Korean;
    if (isKana(cp)) return Script::Japanese;
    if (isHan(cp) || inRange(cp, 0x3000, 0x303F) || inRange(cp, 0xFF00, 0xFFEF)) return Script::ChineseSimplified;
    return Script::Latin;
}

bool isCjk(char32_t cp) {
    return isHangul(cp) || isKana(cp) || isHan(cp) || inRange(cp, 0x3000, 0x303F) || inRange(cp, 0xFF00, 0xFFEF);
}

struct FontLibrary::Impl {
    struct Face {
        std::string file;
        int index = 0;
        std::string family;
        bool realBold = false;
        // Stays open from addFace until the library is destroyed; closeAll leaves it alone.
        TTF_Font* probe = nullptr;  // for glyph tests
    };
    // `regular` and `bold` are indices into `faces`, with -1 for no usable face. Two records may
    // share the same faces when one stands in for a family that is not installed.
    struct Family {
        std::string requested;
        std::string family;
        int regular = -1;
        int bold = -2;  // -2: not looked up yet
    };
    struct OpenKey {
        int face, px, style, outline;
        bool operator==(const OpenKey&) const = default;
    };
    struct OpenKeyHash {
        size_t operator()(const OpenKey& k) const {
            return size_t(k.face) * 1000003u ^ size_t(k.px) * 9176u ^ size_t(k.style) * 131u ^ size_t(k.outline);
        }
    };
    // `lru` points at this entry's own node in the list, so a cache hit can move it to the front
    // without searching.
    struct Open {
        TTF_Font* font;
        std::list<OpenKey>::iterator lru;
    };

    bool ttfStarted = false;
    std::vector<Face> faces;
    // Keyed by file and index because one collection file holds several faces. A value of -1 marks
    // a file that failed to open.
    std::map<std::pair<std::string, int>, int> faceByFile;
    std::vector<Family> families;
    std::map<std::string, int> familyByName;  // lower-cased request
    std::array<int, 5> scriptFamily{-1, -1, -1, -1, -1};
    // Answers of charFallback, including -1 for characters that fontconfig's match does not cover.
    std::unordered_map<char32_t, int> coverByChar;
    std::set<char32_t> warnedChars;
    std::unordered_map<OpenKey, Open, OpenKeyHash> open;
    std::list<OpenKey> lru;
    static constexpr size_t kMaxOpen = 48;

    // Returns the existing id when the file and index are already known, so ids stay unique per
    // face. Faces are never removed, which keeps ids valid for good.
    int addFace(const Match& m) {
        auto key = std::make_pair(m.file, m.index);
        if (auto it = faceByFile.find(key); it != faceByFile.end()) return it->second;
        TTF_Font* probe = TTF_OpenFontIndex(m.file.c_str(), 16, m.index);
        if (!probe) {
            log::warningf("Could not open the font file '{}': {}", m.file, TTF_GetError());
            // Remembering the failure stops later lookups from trying the file and warning again.
            faceByFile[key] = -1;
            return -1;
        }
        faces.push_back({m.file, m.index, m.family, m.bold, probe});
        int id = int(faces.size()) - 1;
        faceByFile[key] = id;
        return id;
    }

    bool hasGlyph(int face, char32_t cp) {
        return face >= 0 && TTF_GlyphIsProvided32(faces[size_t(face)].probe, Uint32(cp)) != 0;
    }

    int addFamily(std::string requested, const Match& m) {
        int face = addFace(m);
        families.push_back({std::move(requested), m.family, face, -2});
        return int(families.size()) - 1;
    }

    // Finds the family for a script once and keeps it in `slot`. Preferred names are tried in
    // order, then whatever fontconfig offers for the language.
    int resolveScript(Script s) {
        int& slot = scriptFamily[size_t(s)];
        if (slot >= 0) return slot;
        for (const std::string& name : preferredFamilies(s)) {
            auto m = matchFamily(name, false);
            // Only an exact match may go on to lookupFamily. For a name that is not installed,
            // lookupFamily resolves the Latin script, which would recurse without end while Latin
            // itself is being resolved.
            if (m && m.value().exact) {
                int id = lookupFamily(name, false);
                if (id >= 0 && families[size_t(id)].regular >= 0) return slot = id;
            }
        }
        auto m = matchLang(s);
        if (!m) {
            log::error("No font is installed: text cannot be drawn");
            // A record without faces still fills the slot, so the search and the error happen once
            // per script. With `bold` at -1, boldFace does not query fontconfig either.
            families.push_back({preferredFamilies(s).front(), "", -1, -1});
            return slot = int(families.size()) - 1;
        }
        log::warningf("None of the preferred fonts for {} is installed; using '{}'", langOf(s), m->family);
        return slot = addFamily(preferredFamilies(s).front(), *m);
    }

    // Family record for a requested name; warns once when it is not installed.
    int lookupFamily(std::string_view name, bool warn) {
        // The key ignores ASCII case, so "noto sans" and "Noto Sans" share one record, and
        // `requested` keeps the spelling that came first.
        std::string key = lower(name);
        if (auto it = familyByName.find(key); it != familyByName.end()) return it->second;
        auto m = matchFamily(name, false);
        int id;
        if (m && m->exact) {
            id = addFamily(std::string(name), *m);
        } else {
            // Not installed: the Latin default covers it, the fallback chain the rest.
            int latin = resolveScript(Script::Latin);
            // Copied by value because push_back may reallocate the vector and leave a reference
            // dangling.
            Family copy = families[size_t(latin)];
            copy.requested = std::string(name);
            families.push_back(copy);
            id = int(families.size()) - 1;
            if (warn) log::warningf("Font family '{}' is not installed; using '{}'", name, copy.family);
        }
        familyByName[key] = id;
        return id;
    }

    // Looks the bold face up on first use and stores the result. When the family has no exact bold
    // match or its file cannot be opened, the regular face stands in, and needsSyntheticBold tells
    // the caller to embolden it.
    int boldFace(int familyId) {
        Family& f = families[size_t(familyId)];
        if (f.bold == -2) {
            auto m = f.family.empty() ? std::nullopt : matchFamily(f.family, true);
            f.bold = (m && m->exact) ? addFace(*m) : f.regular;
            if (f.bold < 0) f.bold = f.regular;
        }
        return f.bold;
    }

    int faceOf(int familyId, bool bold) { return bold ? boldFace(familyId) : families[size_t(familyId)].regular; }

    int charFallback(char32_t cp) {
        if (auto it = coverByChar.find(cp); it != coverByChar.end()) return it->second;
        int face = -1;
        if (auto m = matchChar(cp)) {
            int f = addFace(*m);
            // fontconfig returns its best match even if that font lacks the character, so the
            // glyph is checked before the face is accepted.
            if (hasGlyph(f, cp)) face = f;
        }
        coverByChar[cp] = face;
        return face;
    }

    void closeOpen() {
        for (auto& [k, o] : open) TTF_CloseFont(o.font);
        open.clear();
        lru.clear();
    }
};

FontLibrary& FontLibrary::get() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() : impl_(new Impl) {
    // TTF_Quit is called later only if TTF_Init was called here, so SDL_ttf started elsewhere
    // keeps running.
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0)
            log::errorf("Could not start the font renderer: {}", TTF_GetError());
        else
            impl_->ttfStarted = true;
    }
    FcInit();
    impl_->resolveScript(Script::Latin);  // family 0 is the default font
}

FontLibrary::~FontLibrary() {
    // Sized fonts and probes must all be closed before TTF_Quit shuts the font engine down.
    impl_->closeOpen();
    for (auto& f : impl_->faces)
        if (f.probe) TTF_CloseFont(f.probe);
    if (impl_->ttfStarted) TTF_Quit();
    delete impl_;
}

Font FontLibrary::family(std::string_view name) {
    if (name.empty()) return {};  // no family asked for: the default, without a warning
    return {impl_->lookupFamily(name, true)};
}
Font FontLibrary::forScript(Script s) { return {impl_->resolveScript(s)}; }

// An id out of range falls back to record 0. The returned reference points into the `families`
// vector, so it lasts only until another family is added.
const std::string& FontLibrary::familyName(Font f) {
    size_t id = f.id >= 0 && size_t(f.id) < impl_->families.size() ? size_t(f.id) : 0;
    return impl_->families[id].family;
}

const std::string& FontLibrary::requestedName(Font f) {
    size_t id = f.id >= 0 && size_t(f.id) < impl_->families.size() ? size_t(f.id) : 0;
    return impl_->families[id].requested;
}

// Tries the font's own face, then the script families, then DejaVu Sans for characters that are
// not CJK, and last the font fontconfig suggests. The first face that has the glyph wins.
int FontLibrary::faceFor(Font font, char32_t cp, bool bold, bool& covered) {
    Impl& d = *impl_;
    int fam = font.id >= 0 && size_t(font.id) < d.families.size() ? font.id : 0;
    int primary = d.faceOf(fam, bold);
    covered = true;
    if (primary < 0) {
        covered = false;
        return -1;
    }
    // Control and zero-width characters stay with the primary face, so they never start a fallback
    // search or a warning.
    if (ignorable(cp) || d.hasGlyph(primary, cp)) return primary;

    std::vector<Script> order;
    if (isCjk(cp)) {
        // The character's own script comes first, so kana tries the Japanese family before the
        // Chinese ones. It then appears twice in the list, which costs only a repeated glyph test.
        order = {scriptOf(cp), Script::ChineseSimplified, Script::Japanese, Script::Korean, Script::ChineseTraditional};
    } else {
        order = {Script::Latin, Script::ChineseSimplified};
    }
    for (Script s : order) {
        int face = d.faceOf(d.resolveScript(s), bold);
        if (d.hasGlyph(face, cp)) return face;
    }
    if (!isCjk(cp)) {
        // DejaVu Sans has many symbols Noto Sans lacks.
        int dv = d.lookupFamily("DejaVu Sans", false);
        // When DejaVu Sans is not installed the lookup returns a copy of the Latin default, which
        // was already tried above.
        if (d.families[size_t(dv)].family == "DejaVu Sans") {
            int face = d.faceOf(dv, bold);
            if (d.hasGlyph(face, cp)) return face;
        }
    }
    if (int face = d.charFallback(cp); face >= 0) return face;
    covered = false;
    // insert reports whether the character is new, so each one is logged once however often it is
    // drawn.
    if (d.warnedChars.insert(cp).second)
        log::warningf("No installed font has the character U+{:04X}; it is drawn as a missing-glyph box",
                      uint32_t(cp));
    return primary;
}

// Checks the regular face only and stops at the first gap. Empty text, or text of spaces and
// ignorable characters, counts as covered.
bool FontLibrary::covers(Font font, std::string_view text, char32_t* firstMissing) {
    Impl& d = *impl_;
    int fam = font.id >= 0 && size_t(font.id) < d.families.size() ? font.id : 0;
    int face = d.faceOf(fam, false);
    for (size_t i = 0; i < text.size();) {
        char32_t cp = utf8::next(text, i);
        if (ignorable(cp) || cp == ' ') continue;
        if (!d.hasGlyph(face, cp)) {
            if (firstMissing) *firstMissing = cp;
            return false;
        }
    }
    return true;
}

TTF_Font* FontLibrary::open(int face, int px, int style, int outline) {
    Impl& d = *impl_;
    if (face < 0 || size_t(face) >= d.faces.size()) return nullptr;
    // Clamping comes before the key is built, so requests for 2000 and 1024 px share one cache
    // entry.
    px = std::clamp(px, 1, 1024);
    outline = std::clamp(outline, 0, 64);
    Impl::OpenKey key{face, px, style, outline};
    if (auto it = d.open.find(key); it != d.open.end()) {
        // splice moves the node without invalidating iterators, so the one stored in the entry
        // stays good.
        d.lru.splice(d.lru.begin(), d.lru, it->second.lru);
        return it->second.font;
    }
    const auto& f = d.faces[size_t(face)];
    TTF_Font* font = TTF_OpenFontIndex(f.file.c_str(), px, f.index);
    if (!font) {
        log::warningf("Could not open the font file '{}' at {} px: {}", f.file, px, TTF_GetError());
        return nullptr;
    }
    TTF_SetFontStyle(font, style);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    // Runs after the new font has opened, so a failed open evicts nothing. With 48 fonts open, one
    // is closed and the new one brings the count back to 48.
    while (d.open.size() >= Impl::kMaxOpen) {
        Impl::OpenKey old = d.lru.back();
        d.lru.pop_back();
        TTF_CloseFont(d.open[old].font);
        d.open.erase(old);
    }
    d.lru.push_front(key);
    d.open[key] = {font, d.lru.begin()};
    return font;
}

// Also true for a regular face drawing regular text, so it matters only when bold was asked for.
bool FontLibrary::needsSyntheticBold(int face) const {
    return face >= 0 && size_t(face) < impl_->faces.size() && !impl_->faces[size_t(face)].realBold;
}

// These accessors throw std::out_of_range for a bad face, including the -1 that faceFor can
// return.
const std::string& FontLibrary::faceFile(int face) const { return impl_->faces.at(size_t(face)).file; }
int FontLibrary::faceIndex(int face) const { return impl_->faces.at(size_t(face)).index; }
const std::string& FontLibrary::faceFamily(int face) const { return impl_->faces.at(size_t(face)).family; }
int FontLibrary::faceCount() const { return int(impl_->faces.size()); }
void FontLibrary::closeAll() { impl_->closeOpen(); }

Font Font::family(std::string_view name) { return FontLibrary::get().family(name); }
Font Font::forScript(Script s) { return FontLibrary::get().forScript(s); }
const std::string& Font::familyName() const { return FontLibrary::get().familyName(*this); }
const std::string& Font::requestedName() const { return FontLibrary::get().requestedName(*this); }

std::optional<FontFileMatch> matchFontFile(std::string_view family, bool bold) { return matchFamily(family, bold); }

}  // namespace engine
