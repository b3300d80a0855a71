// Registration of this folder's component kinds: the small display components.
#pragma once

#include "fx/SceneryKinds.h"

namespace scenery {
void RegisterMenuKinds(ComponentRegistry& registry);
}
