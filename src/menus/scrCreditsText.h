// The credits of the world menu: one column of alternating roles and names, built
// once from the entry list of its column. An entry with a "." is a string key as it
// stands; any other non-empty entry is looked up as "credits." + entry; an empty one
// stays empty. Roles are drawn small and dim, names below them.
//
// Everything here was made by this project, so every name is the project's own.
#pragma once

#include "platform/object.h"

#include <string>
#include <vector>

namespace engine {
class TextMesh;
}

class scrCreditsText : public engine::Component {
public:
    /// 1 or 2.
    int column = 1;
    /// Column 2 on the world menu ends with the game's subtitle.
    bool onMobileMenu = true;
    /// The names' size in the text's own units (the roles' size tags are 40, or 28 in
    /// Japanese); the object's scale sets the size in the world.
    float fontSize = 56;

    static const std::vector<std::string>& column1();
    static const std::vector<std::string>& column2();
    static const std::vector<std::string>& column2MobileMenu();

    /// The rich text of a list of entries (roles at even positions).
    static std::string Build(const std::vector<std::string>& entries);

    void start() override;
};
