/*
 * Turns the text of an input script into ScriptEvents, or into one error that names the file and
 * line. A line passes through tokenize, which splits it into words that remember their quoting,
 * then through the frame and event checks, and then parseArguments fills in the fields its event
 * kind uses. The helpers return an empty optional for success and a message for failure, and the
 * first message ends the whole parse with no events kept. The limits checked here let ScriptPlayer
 * take the values as they are. No state survives between calls.
 */
#include "platform/input_script.h"

#include "platform/files.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <optional>

namespace engine {
namespace {

constexpr uint64_t kMaxFrame = 1'000'000'000'000ull;  // about 500 years at 60 frames a second
// Applies in both directions, so points left of or above the window, such as -5, are accepted.
constexpr int kMaxCoordinate = 100'000;
constexpr float kMaxWheel = 1000;
// 16 << 20 is 16,777,216 bytes; a file of exactly that size still passes. Text handed straight to
// parseInputScript is not measured.
constexpr uint64_t kMaxScriptBytes = 16u << 20;

// Decodes one UTF-8 code point at s[i]; returns its length, 0 when malformed.
size_t utf8Length(std::string_view s, size_t i, uint32_t& cp) {
    // Unchecked read: i must be below s.size(), and the later bytes are read only after the i + n
    // test has passed.
    const auto b = [&](size_t k) { return uint8_t(s[i + k]); };
    uint8_t c = b(0);
    // The leading bits give the length: 0xxxxxxx is 1 byte, 110xxxxx is 2, 1110xxxx is 3, 11110xxx
    // is 4. A stray continuation byte (10xxxxxx) matches none of them and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    // The shift drops the length bits: for n = 2 the mask is 0x1f, so C3 A9 starts as 3 and
    // becomes (3 << 6) | 0x29 = 0xE9, "é".
    cp = n == 1 ? c : c & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3f);
    }
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses characters written longer than needed, values past the end of Unicode and surrogate
    // halves. C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it cannot pass as a
    // hidden NUL.
    if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        size_t n = utf8Length(s, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// A piece of the line for a message: at most 40 bytes, control bytes and broken
// UTF-8 shown as '?', so a message never carries terminal control sequences.
std::string shown(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size() && out.size() < 40;) {
        uint32_t cp = 0;
        size_t n = utf8Length(s, i, cp);
        if (n == 0 || cp < 0x20 || cp == 0x7f) {
            out += '?';
            // A broken sequence advances by a single byte, so decoding picks up again at the next
            // good character.
            i += n == 0 ? 1 : n;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

// Quoting is kept per piece because it changes meaning later: a '+' splits keys only in bare text,
// and numbers and event words must be bare.
struct Segment {
    std::string text;
    bool quoted = false;
};
/// One word of a line: bare and quoted pieces written without space between them.
struct Token {
    std::vector<Segment> segments;
    std::string joined() const {
        std::string s;
        for (auto& seg : segments) s += seg.text;
        return s;
    }
    // True as soon as one piece is quoted, so 3"00" counts as quoted and is refused as a number.
    bool quoted() const {
        for (auto& seg : segments)
            if (seg.quoted) return true;
        return false;
    }
};

// Splits a line into words; '#' outside quotes ends the line. Returns an error
// message, or nothing.
std::optional<std::string> tokenize(std::string_view line, std::vector<Token>& out) {
    size_t i = 0;
    auto space = [&](char c) { return c == ' ' || c == '\t'; };
    while (i < line.size()) {
        while (i < line.size() && space(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;
        Token token;
        // One pass per piece: Ctrl+"Keypad +" becomes the bare piece `Ctrl+` and the quoted piece
        // `Keypad +` in one token. An empty pair of quotes still makes a piece, which is how
        // `compose ""` has an argument.
        while (i < line.size() && !space(line[i]) && line[i] != '#') {
            Segment seg;
            if (line[i] == '"') {
                seg.quoted = true;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char c = line[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c == '\\') {
                        // A backslash as the last byte leaves closed false, so the line is
                        // reported as an unclosed quote.
                        if (i >= line.size()) break;
                        char e = line[i++];
                        if (e != '"' && e != '\\')
                            return fmt::format("unknown escape \\{} in quotes (only \\\" and \\\\ are known)",
                                               shown(std::string_view(&e, 1)));
                        c = e;
                    }
                    seg.text += c;
                }
                if (!closed) return std::string("a quote is not closed");
            } else {
                while (i < line.size() && !space(line[i]) && line[i] != '#' && line[i] != '"') seg.text += line[i++];
            }
            token.segments.push_back(std::move(seg));
        }
        out.push_back(std::move(token));
    }
    return std::nullopt;
}

// Folds only ASCII letters, so the result does not depend on the locale; other bytes must match
// exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Returns the left-hand modifier, or 0 for an unknown name. These four bits are the ones
// ScriptPlayer presses for a `key` event, so a new name here needs an entry in its
// kScriptModifiers and keyOfModifier too.
uint16_t modifierNamed(std::string_view s) {
    if (equalsNoCase(s, "ctrl")) return KMOD_LCTRL;
    if (equalsNoCase(s, "shift")) return KMOD_LSHIFT;
    if (equalsNoCase(s, "alt")) return KMOD_LALT;
    if (equalsNoCase(s, "gui")) return KMOD_LGUI;
    return 0;
}

std::optional<std::string> keyNamed(const std::string& name, SDL_Keycode& key) {
    if (name.empty()) return std::string("a key name is empty");
    // SDL takes a C string, so a NUL would cut the name short and could match a different key.
    if (!validUtf8(name) || name.find('\0') != std::string::npos) return std::string("a key name is not UTF-8 text");
    key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) return fmt::format("unknown key \"{}\" (SDL key names: D, Left, Return, F5, \"Left Shift\")", shown(name));
    return std::nullopt;
}

// `Ctrl+Shift+S`, `"Left Shift"`, `Ctrl+"Keypad +"`: a '+' outside quotes separates.
std::optional<std::string> keyWithModifiers(const Token& token, SDL_Keycode& key, uint16_t& mods) {
    // Starts with one empty part, so parts.back() is valid from the first character. Ctrl+Shift+S
    // gives three parts; a trailing '+', as in `Ctrl+`, leaves an empty last part that keyNamed
    // refuses.
    std::vector<std::string> parts(1);
    for (auto& seg : token.segments) {
        if (seg.quoted) {
            parts.back() += seg.text;
            continue;
        }
        for (char c : seg.text) {
            if (c == '+') parts.emplace_back();
            else parts.back() += c;
        }
    }
    mods = 0;
    // Every part but the last must be a modifier; the last one is the key.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        uint16_t m = modifierNamed(parts[i]);
        if (m == 0)
            return fmt::format("unknown modifier \"{}\" (Ctrl, Shift, Alt or Gui; quote a key name holding '+')",
                               shown(parts[i]));
        mods |= m;
    }
    return keyNamed(parts.back(), key);
}

// Succeeds only when the number uses up all of s: "12x" stops at the x and fails, as do an empty
// string, a leading '+' and a value too large for T. `out` may have been written even on failure,
// so use it only after true.
template <class T> bool parseWhole(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The one table of event words: kindNamed searches it and the error messages print from it, so a
// new kind needs its word here.
const char* kindWord(ScriptEvent::Kind k) {
    using K = ScriptEvent::Kind;
    switch (k) {
        case K::Key: return "key";
        case K::Down: return "down";
        case K::Up: return "up";
        case K::Text: return "text";
        case K::Compose: return "compose";
        case K::Mouse: return "mouse";
        case K::MouseDown: return "mousedown";
        case K::MouseUp: return "mouseup";
        case K::Click: return "click";
        case K::Wheel: return "wheel";
        case K::Touch: return "touch";
        case K::Close: return "close";
    }
    return "";
}

std::optional<ScriptEvent::Kind> kindNamed(std::string_view w) {
    // Walks the enum by number, so Close must stay the last kind; one added after it would not be
    // found. The match is case-sensitive.
    for (int k = 0; k <= int(ScriptEvent::Kind::Close); ++k)
        if (w == kindWord(ScriptEvent::Kind(k))) return ScriptEvent::Kind(k);
    return std::nullopt;
}

// Reads the arguments of one event; returns an error message or nothing.
std::optional<std::string> parseArguments(ScriptEvent& ev, const std::vector<Token>& args) {
    using K = ScriptEvent::Kind;
    const std::string word = kindWord(ev.kind);
    // Checks the number of arguments, which must come before any args[i] is read.
    auto count = [&](size_t least, size_t most, const char* usage) -> std::optional<std::string> {
        if (args.size() < least || args.size() > most)
            return fmt::format("{} needs {}", word, usage);
        return std::nullopt;
    };
    auto coordinate = [&](const Token& t, int& out, const char* what) -> std::optional<std::string> {
        std::string s = t.joined();
        if (t.quoted() || !parseWhole(s, out) || out < -kMaxCoordinate || out > kMaxCoordinate)
            return fmt::format("{} of {} must be a whole number of points, not \"{}\"", what, word, shown(s));
        return std::nullopt;
    };
    auto text = [&](const Token& t) -> std::optional<std::string> {
        ev.text = t.joined();
        if (!validUtf8(ev.text)) return fmt::format("the text of {} is not valid UTF-8", word);
        // SDL text events carry NUL-ended strings, so a NUL inside would hide whatever follows it.
        if (ev.text.find('\0') != std::string::npos) return fmt::format("the text of {} holds a NUL byte", word);
        return std::nullopt;
    };
    switch (ev.kind) {
        case K::Key:
            if (auto e = count(1, 1, "one key, such as Return, Ctrl+S or \"Left Shift\"")) return e;
            return keyWithModifiers(args[0], ev.key, ev.modifiers);
        case K::Down:
        case K::Up:
            if (auto e = count(1, 1, "one key name, such as Space or \"Left Shift\"")) return e;
            // Takes the word whole, without splitting at '+': `down` and `up` have no modifiers,
            // and a script holds Ctrl with a `down` line of its own.
            return keyNamed(args[0].joined(), ev.key);
        case K::Text:
            if (auto e = count(1, 1, "one word or one quoted text")) return e;
            if (auto e = text(args[0])) return e;
            if (ev.text.empty()) return std::string("text needs some text (it is empty)");
            return std::nullopt;
        case K::Compose:
            if (auto e = count(1, 1, "one word or one quoted text (\"\" ends the composition)")) return e;
            if (auto e = text(args[0])) return e;
            // Unlike `text`, which the player splits over several events, a composition goes out
            // as one event and would be cut at this length, perhaps inside a character.
            if (ev.text.size() > kMaxComposeBytes)
                return fmt::format("compose text is {} bytes; an input method sends at most {}", ev.text.size(),
                                   kMaxComposeBytes);
            return std::nullopt;
        case K::Mouse:
        case K::Touch:
            if (auto e = count(2, 2, "X Y in window points")) return e;
            if (auto e = coordinate(args[0], ev.x, "X")) return e;
            return coordinate(args[1], ev.y, "Y");
        case K::MouseDown:
        case K::MouseUp:
        case K::Click: {
            if (auto e = count(2, 3, "X Y in window points, then left, middle or right (left when left out)")) return e;
            if (auto e = coordinate(args[0], ev.x, "X")) return e;
            if (auto e = coordinate(args[1], ev.y, "Y")) return e;
            // With two arguments the button keeps ScriptEvent's default, left.
            if (args.size() == 3) {
                std::string b = args[2].joined();
                if (b == "left") ev.button = SDL_BUTTON_LEFT;
                else if (b == "middle") ev.button = SDL_BUTTON_MIDDLE;
                else if (b == "right") ev.button = SDL_BUTTON_RIGHT;
                else return fmt::format("the button of {} is left, middle or right, not \"{}\"", word, shown(b));
            }
            return std::nullopt;
        }
        case K::Wheel: {
            if (auto e = count(1, 1, "DY, the wheel's movement (positive: away from the user)")) return e;
            std::string s = args[0].joined();
            // from_chars also reads "inf" and "nan" as floats, and nan would slip through the
            // range comparison, hence the isfinite test.
            if (args[0].quoted() || !parseWhole(s, ev.wheel) || !std::isfinite(ev.wheel) ||
                std::fabs(ev.wheel) > kMaxWheel || ev.wheel == 0)
                return fmt::format("wheel needs a number from -{0} to {0} other than 0, not \"{1}\"", kMaxWheel,
                                   shown(s));
            return std::nullopt;
        }
        case K::Close:
            return count(0, 0, "nothing after it");
    }
    return std::nullopt;
}

}  // namespace

InputScript parseInputScript(std::string_view text, const std::string& fileName) {
    InputScript r;
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first frame number.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNo = 0;
    // The lowest legal frame, so the order check below also works for the first event.
    uint64_t lastFrame = 1;
    auto fail = [&](const std::string& why) {
        r.ok = false;
        r.error = fmt::format("{}:{}: {}", fileName, lineNo, why);
        // All or nothing: events from earlier good lines are dropped, so a caller never plays half
        // a script.
        r.events.clear();
        return r;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // After a last line without a newline this is size + 1, which ends the loop; a final
        // newline adds no extra line.
        pos = end + 1;
        ++lineNo;
        // Accepts Windows line endings; the '\r' would otherwise stick to the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<Token> tokens;
        if (auto e = tokenize(line, tokens)) return fail(*e);
        // Blank and comment lines are skipped here but already counted, so messages keep the
        // file's own line numbers.
        if (tokens.empty()) continue;
        std::string frameWord = tokens[0].joined();
        ScriptEvent ev;
        ev.line = lineNo;
        if (tokens[0].quoted() || !parseWhole(frameWord, ev.frame))
            return fail(fmt::format("a line starts with its frame number, not \"{}\"", shown(frameWord)));
        if (ev.frame == 0) return fail("frames count from 1");
        if (ev.frame > kMaxFrame) return fail(fmt::format("frame {} is too far away (at most {})", ev.frame, kMaxFrame));
        // Equal frames pass, so several events can share a frame and keep their written order: 12,
        // 12, 20 is fine, 12 then 11 is refused.
        if (ev.frame < lastFrame)
            return fail(fmt::format("frame {} comes after frame {}: lines go in frame order", ev.frame, lastFrame));
        lastFrame = ev.frame;
        if (tokens.size() < 2) return fail(fmt::format("frame {} has no event", ev.frame));
        std::string word = tokens[1].joined();
        auto kind = tokens[1].quoted() ? std::nullopt : kindNamed(word);
        if (!kind)
            return fail(fmt::format("unknown event \"{}\" (key, down, up, text, compose, mouse, mousedown, mouseup, "
                                    "click, wheel, touch, close)",
                                    shown(word)));
        ev.kind = *kind;
        // At least two tokens are certain here, so begin() + 2 is at most end() and the argument
        // list may be empty.
        if (auto e = parseArguments(ev, std::vector<Token>(tokens.begin() + 2, tokens.end()))) return fail(*e);
        r.events.push_back(std::move(ev));
    }
    return r;
}

InputScript readInputScript(const std::string& path) {
    InputScript r;
    // Failure is the starting state; success comes only from parseInputScript's own result.
    r.ok = false;
    if (!files::isFile(path)) {
        r.error = fmt::format("{}: not a readable file", path);
        return r;
    }
    // Checked before reading, so an oversized file is never loaded. An unknown size counts as 0
    // and leaves the verdict to the read below.
    if (files::size(path).value_or(0) > kMaxScriptBytes) {
        r.error = fmt::format("{}: too big for an input script (at most {} bytes)", path, kMaxScriptBytes);
        return r;
    }
    std::string why;
    std::optional<std::string> text = files::readText(path, &why);
    if (!text) {
        r.error = fmt::format("{}: cannot be read ({})", path, why);
        return r;
    }
    return parseInputScript(*text, path);
}

}  // namespace engine
