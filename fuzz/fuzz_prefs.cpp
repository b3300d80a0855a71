// The preference file reader: any bytes must be read or refused without a crash,
// and whatever it accepts must come back unchanged through the writer.
#include "platform/prefs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using engine::Preferences;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::variant<int, float, std::string>, std::less<>> values, again;
    std::string why;
    if (!Preferences::parse(text, values, why)) return 0;
    Preferences store;  // memory only
    for (auto& [key, value] : values) {
        if (auto* i = std::get_if<int>(&value)) store.setInt(key, *i);
        if (auto* f = std::get_if<float>(&value)) store.setFloat(key, *f);
        if (auto* s = std::get_if<std::string>(&value)) store.setString(key, *s);
    }
    if (!Preferences::parse(store.serialise(), again, why)) std::abort();
    if (again.size() != values.size()) std::abort();
    for (auto& [key, value] : values) {
        auto it = again.find(key);
        if (it == again.end() || it->second.index() != value.index()) std::abort();
        if (auto* f = std::get_if<float>(&value)) {
            float g = std::get<float>(it->second);
            if (std::memcmp(f, &g, sizeof g) != 0 && !(*f != *f && g != g)) std::abort();  // NaN payloads may differ
        } else if (it->second != value) {
            std::abort();
        }
    }
    return 0;
}
