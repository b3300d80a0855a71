// Text of property and settings values as the editor's fields show and read them.
//
// Numbers are read as the en-US culture writes them. A number that does not read
// counts as 0 (as a field typed "12abc" does), then the definition's range holds;
// a float that is not finite (nan, inf) is refused and the old value stays, since a
// level file cannot hold it.
#pragma once

#include "level/EventDefinitions.h"
#include "level/LevelData.h"

#include <string>

namespace Vorlo {

/// The text a field shows for a value.
std::string PropertyValueText(const PropertyValue& value);
/// The text of a settings field of the document.
std::string SettingText(const LevelData& data, EventRegistry::Setting setting);
/// The field's text as the property's number: 0 when it does not read, clamped to
/// the property's range.
int32_t ValidatedInt(const PropertyInfo& info, const std::string& text);
/// The same for a float; `previous` when the text is not a finite number.
float ValidatedFloat(const PropertyInfo& info, const std::string& text, float previous);
/// "rrggbb" or "rrggbbaa" to four channels 0 … 1 (unchanged where it does not read).
void ColorFromText(const std::string& text, float rgba[4]);
std::string ColorToText(const float rgba[4]);

}  // namespace Vorlo
