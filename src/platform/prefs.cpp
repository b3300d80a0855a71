/*
 * Holds typed settings in an ordered map and converts the whole map to and from a line-based text
 * form. The file constructor loads once; after that, setters and deletions change only the map and
 * raise dirty_, and flush rewrites the complete file. Two flags describe trouble with saving:
 * readOnly_ stops flush from writing for the rest of the store's life, while saveFailing_ is
 * cleared by the next successful write. Each new store remembers the previous current one in
 * previous_ and takes its place in g_current.
 */
#include "platform/prefs.h"

#include "platform/current_instance.h"
#include "platform/log.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <ctime>

#include <unistd.h>

namespace engine {
namespace {

constexpr std::string_view kHeader = "vorlo-preferences 1";
Preferences* g_current = nullptr;

// Takes an unsigned char so that bytes from 0x80 up, as in UTF-8 text, do not turn negative and
// count as control bytes; they are written unchanged.
bool needsEscape(unsigned char c) { return c < 0x20 || c == 0x7f || c == '\\'; }

// Appends whole runs of ordinary bytes and breaks off only at a byte that needs escaping. Byte
// 0x1f, for instance, has the high digit 1 and the low digit 15, and comes out as \x1f.
void escapeInto(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    size_t plain = 0;  // start of the run of bytes copied as they are
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (!needsEscape(c)) continue;
        out.append(s.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    out.append(s.data() + plain, s.size() - plain);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses escapeInto. A lone backslash at the end, an unknown escape letter or a bad hex digit
// returns false, and `out` may then hold the part decoded so far.
bool unescape(std::string_view s, std::string& out) {
    out.clear();
    out.reserve(s.size());
    while (!s.empty()) {
        size_t slash = s.find('\\');
        out.append(s.substr(0, slash));
        if (slash == std::string_view::npos) break;
        if (slash + 1 >= s.size()) return false;
        char kind = s[slash + 1];
        size_t used = 2;
        switch (kind) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'x': {
                if (slash + 3 >= s.size()) return false;
                int hi = hexDigit(s[slash + 2]), lo = hexDigit(s[slash + 3]);
                if (hi < 0 || lo < 0) return false;
                out += char(hi * 16 + lo);
                used = 4;
                break;
            }
            default: return false;
        }
        s.remove_prefix(slash + used);
    }
    return true;
}

// Succeeds only when the whole field is a number that fits T: "10x", an empty field and an int
// beyond its range all fail.
template <class T> bool parseNumber(std::string_view s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Splits "a\tb\tc" into exactly `n` fields.
bool splitFields(std::string_view line, std::string_view* fields, size_t n) {
    // Every field but the last must end at a tab, and the last takes the rest of the line. The
    // check after the loop then refuses a surplus tab. This works because tabs inside keys and
    // texts are escaped, so a raw tab is a separator.
    for (size_t i = 0; i < n; ++i) {
        size_t tab = i + 1 < n ? line.find('\t') : std::string_view::npos;
        if (i + 1 < n && tab == std::string_view::npos) return false;
        fields[i] = line.substr(0, tab);
        line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
    }
    return fields[n - 1].find('\t') == std::string_view::npos;
}

}  // namespace

Preferences::Preferences() {
    previous_ = g_current;
    g_current = this;
}

Preferences::Preferences(files::Path file) : file_(std::move(file)) {
    previous_ = g_current;
    g_current = this;
    load();
}

Preferences::~Preferences() {
    unlinkCurrent(g_current, this, &Preferences::previous_);
}

Preferences* Preferences::current() { return g_current; }

Preferences& Preferences::instance() {
    if (g_current) return *g_current;
    // The static initialiser runs at most once, which limits the warning to one. The constructor
    // makes the new store current, so the lambda puts g_current back; a store opened later is then
    // returned instead of this one, and values set here are not carried over to it.
    static Preferences* memoryOnly = [] {
        log::warning("No preference store is open; settings are kept in memory and will not be saved");
        auto* p = new Preferences();  // lives for the process; never becomes current()
        g_current = p->previous_;
        return p;
    }();
    return *memoryOnly;
}

files::Path Preferences::defaultFile() { return files::dataFolder() / std::string(kFileName); }

// ---------------------------------------------------------------- Values

int Preferences::getInt(std::string_view key, int d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    // get_if gives null for another type, so nothing is converted: a key set with setInt(10) and
    // read with getFloat yields the default, not 10.0.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : d;
}

float Preferences::getFloat(std::string_view key, float d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : d;
}

std::string Preferences::getString(std::string_view key, std::string_view d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(d);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(d);
}

void Preferences::setInt(std::string_view key, int value) {
    // Assigning to the variant also replaces the type, so a key that held text becomes an int
    // here. The store turns dirty even when the value is the same as before.
    values_[std::string(key)] = value;
    dirty_ = true;
}

void Preferences::setFloat(std::string_view key, float value) {
    values_[std::string(key)] = value;
    dirty_ = true;
}

void Preferences::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    dirty_ = true;
}

bool Preferences::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Preferences::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    // A missing key leaves dirty_ alone, so deleting nothing does not cause a write at the next
    // flush.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void Preferences::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::vector<std::string> Preferences::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}

// ---------------------------------------------------------------- Text form

std::string Preferences::serialise() const {
    std::string out(kHeader);
    out += '\n';
    for (auto& [key, value] : values_) {
        // The tag letter follows the order of the alternatives in Value (int, float, text).
        // Reordering them would write wrong tags unless this line changes too.
        out += value.index() == 0 ? 'i' : value.index() == 1 ? 'f' : 's';
        out += '\t';
        escapeInto(out, key);
        out += '\t';
        if (auto* i = std::get_if<int>(&value)) out += fmt::format("{}", *i);
        else if (auto* f = std::get_if<float>(&value)) out += fmt::format("{}", *f);  // shortest exact form
        else escapeInto(out, std::get<std::string>(value));
        out += '\n';
    }
    // Entry tags are a single letter, so this line cannot be mistaken for an entry, even one whose
    // key is "end".
    out += fmt::format("end\t{}\n", values_.size());
    return out;
}

// Accepts the text only as a whole: header first, then entries, then a matching end line with
// nothing after it. On failure `out` may keep the entries read up to that point, so the caller has
// to discard them.
bool Preferences::parse(std::string_view text, std::map<std::string, Value, std::less<>>& out, std::string& why) {
    out.clear();
    size_t lineNo = 0, entries = 0;
    bool ended = false;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        // Even the last line needs its newline. Otherwise a value of 10 cut after its first digit
        // would look like a valid 1.
        if (nl == std::string_view::npos) {
            why = fmt::format("line {}: the file ends in the middle of a line", lineNo + 1);
            return false;
        }
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl + 1);
        ++lineNo;
        if (ended) {
            why = fmt::format("line {}: text after the end line", lineNo);
            return false;
        }
        if (lineNo == 1) {
            // The comparison is exact, so a file saved with CRLF line endings fails here because
            // the line still ends in a carriage return.
            if (line != kHeader) {
                why = "line 1: not a preference file of this version";
                return false;
            }
            continue;
        }
        std::string_view f[3];
        if (line.substr(0, 4) == "end\t") {
            size_t count = 0;
            // The count is of entry lines read, not of distinct keys. If a key appears on two
            // lines, both count and the later value wins.
            if (!parseNumber(line.substr(4), count) || count != entries) {
                why = fmt::format("line {}: the end line does not match the {} entries read", lineNo, entries);
                return false;
            }
            ended = true;
            continue;
        }
        std::string key, str;
        if (!splitFields(line, f, 3) || f[0].size() != 1 || !unescape(f[1], key)) {
            why = fmt::format("line {}: not an entry", lineNo);
            return false;
        }
        Value v;
        bool ok = false;
        switch (f[0][0]) {
            case 'i': { int i = 0; ok = parseNumber(f[2], i); v = i; break; }
            case 'f': { float x = 0; ok = parseNumber(f[2], x); v = x; break; }
            case 's': ok = unescape(f[2], str); v = str; break;
            default: break;
        }
        if (!ok) {
            why = fmt::format("line {}: bad value for '{}'", lineNo, key);
            return false;
        }
        out[std::move(key)] = std::move(v);
        ++entries;
    }
    if (!ended) {
        why = lineNo == 0 ? "the file is empty" : "the file is cut short (no end line)";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- Disk

void Preferences::warnUnsaved(const std::string& why) {
    // The flag is set on each failure, but a store logs only its first reason; a later successful
    // flush clears saveFailing_ and leaves warned_ set.
    saveFailing_ = true;
    if (warned_) return;
    warned_ = true;
    log::warningf("{}: settings are kept in memory and will not be saved", why);
}

// Each failure here leaves a usable store. If the folder cannot be created, readOnly_ stays false,
// so a later flush with changes still attempts the write.
void Preferences::load() {
    files::Path folder = file_.parent_path();
    std::string error;
    if (!folder.empty() && !files::createFolders(folder, &error)) {
        warnUnsaved(error);
        return;
    }
    // An unwritable folder does not end loading: existing settings are still read, and only the
    // cleanup of temporaries is skipped.
    if (!folder.empty() && !files::folderWritable(folder))
        warnUnsaved(fmt::format("The data folder '{}' is not writable", folder.string()));
    else
        removeStaleTemporaries();
    if (!files::exists(file_)) return;

    auto text = files::readText(file_, &error);
    if (!text) {
        // Never replace a file we could not read: it may hold the player's progress.
        readOnly_ = true;
        warnUnsaved(error);
        return;
    }
    std::string why;
    if (parse(*text, values_, why)) return;
    // parse wrote straight into values_ and may have stopped halfway, so the entries it did read
    // are dropped rather than mixed with defaults.
    values_.clear();
    std::time_t now = std::time(nullptr);
    files::Path aside = file_;
    aside += fmt::format(".damaged-{:%Y%m%d-%H%M%S}", fmt::localtime(now));
    // Two damaged files within one second would get the same name, so a counter from 2 up to 999
    // is appended until a free one turns up.
    for (int n = 2; files::exists(aside) && n < 1000; ++n) {
        aside = file_;
        aside += fmt::format(".damaged-{:%Y%m%d-%H%M%S}-{}", fmt::localtime(now), n);
    }
    if (files::rename(file_, aside, &error)) {
        log::warningf("The preference file '{}' is damaged ({}); it was moved to '{}' and default settings are used",
                      file_.string(), why, aside.string());
    } else {
        readOnly_ = true;  // keep the damaged file for the player rather than overwrite it
        log::warningf("The preference file '{}' is damaged ({}) and could not be moved aside ({}); default "
                      "settings are used",
                      file_.string(), why, error);
        warnUnsaved("The damaged preference file is kept as it is");
    }
}

void Preferences::removeStaleTemporaries() {
    // Temporaries of flushes cut short ("<.file>.tmp-<pid>-<n>") by processes gone.
    std::string prefix = "." + file_.filename().string() + ".tmp-";
    auto entries = files::listFolder(file_.parent_path(), true);
    if (!entries) return;
    for (auto& e : *entries) {
        // rfind with position 0 can match only at the start of the name, which makes this a prefix
        // test.
        if (e.folder || e.name.rfind(prefix, 0) != 0) continue;
        std::string_view rest = std::string_view(e.name).substr(prefix.size());
        long pid = 0;
        auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        // Parsing stops at the dash after the process id, so "4242-1" gives 4242. Zero and
        // negative ids are skipped because kill would take them as process groups.
        if (ec != std::errc() || pid <= 0) continue;
        if (pid == long(::getpid())) continue;
        // Signal 0 delivers nothing and only checks that the process exists. ESRCH alone proves it
        // is gone; a refusal for lack of permission means it is running, so its file stays.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) files::remove(file_.parent_path() / e.name);
    }
}

bool Preferences::flush() {
    // A memory-only store reports success only until its first change, since dirty_ is never
    // cleared for it.
    if (file_.empty()) return !dirty_;  // memory only: nothing is ever saved
    if (!dirty_) return true;
    if (readOnly_) return false;
    std::string error;
    if (!files::writeText(file_, serialise(), &error)) {
        warnUnsaved(error);
        return false;
    }
    // Cleared only after the write succeeded, so a failed flush keeps the changes pending and the
    // next call tries again.
    dirty_ = false;
    saveFailing_ = false;
    return true;
}

}  // namespace engine
