// Pieces of the level file text: the member form, texts and numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Vorlo::LevelText {

/// A single-precision number in the general form with at most seven significant
/// digits: "160", "0.25", "1E-05", "1.234568E+07" (exponent form when the decimal
/// exponent is below −4 or at least 7). Not finite values are written as 0.
std::string FormatFloat(float value);

/// A text in double quotes. Backslash, double quote, line feed, tab and carriage
/// return are escaped, other control characters written as \u00XX, so that the
/// result is valid JSON and reads back unchanged.
std::string QuoteText(std::string_view text);

/// Appends one member: `tabs` tabs, "key": value, then ", " or, when last, " ".
void AppendMember(std::string& out, int tabs, std::string_view key, std::string_view value, bool last);

}  // namespace Vorlo::LevelText
