/*
 * Builds the small text pieces of a level file. FormatFloat lets fmt do the rounding and then only
 * rearranges the digits, while AppendMember quotes its key with QuoteText but takes the value as
 * finished text.
 */
#include "level/LevelTextFormat.h"

#include "platform/log.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace Vorlo::LevelText {

std::string FormatFloat(float value) {
    if (!std::isfinite(value)) {
        engine::log::warning("A number that is not finite was written as 0");
        return "0";
    }
    if (value == 0) return "0";  // also -0
    // Seven significant digits, correctly rounded from the exact binary value.
    std::string e = fmt::format("{:.6e}", double(value));  // like -1.234568e+07
    // The exponent is read after rounding, so a carry into the next power of ten is already
    // counted.
    size_t ePos = e.find('e');
    int exponent = std::atoi(e.c_str() + ePos + 1);
    bool negative = e[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (e[i] != '.') digits += e[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent < -4 || exponent >= 7) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += fmt::format("E{}{:02d}", exponent < 0 ? '-' : '+', std::abs(exponent));
    } else if (exponent < 0) {
        // 0.00012 has exponent -4 and digits "12": three zeros follow the point, giving "0.00012".
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        // 160 has digits "16" and needs three before the point, so a zero is added back; 1234.5
        // has "12345" and is split after four.
        size_t intDigits = size_t(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return out;
}

std::string QuoteText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                // The cast keeps bytes of multi-byte UTF-8 characters, negative where char is
                // signed, from counting as control characters.
                if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{:04x}", int(c));
                else out += c;
        }
    }
    out += '"';
    return out;
}

void AppendMember(std::string& out, int tabs, std::string_view key, std::string_view value, bool last) {
    out.append(size_t(tabs), '\t');
    out += QuoteText(key);
    out += ": ";
    // The value goes in as it is, so callers must quote texts themselves.
    out += value;
    out += last ? " " : ", ";
}

}  // namespace Vorlo::LevelText
