// Registration of the component kinds of this folder: the floor effects and the
// beat-reactive decorations.
#pragma once

#include "fx/SceneryKinds.h"

namespace scenery {

void RegisterEffectKinds(ComponentRegistry& registry);
void RegisterDecorationKinds(ComponentRegistry& registry);
/// Both of the above.
void RegisterFxKinds(ComponentRegistry& registry);

}  // namespace scenery
