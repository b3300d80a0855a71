// The rhythm model's progress port (core/ProgressPort.h) on the stored progress and
// settings (Persistence.h).
#pragma once

#include "core/ProgressPort.h"

/// Keeps no state: every call reads or writes the preference store at once.
ProgressPort& StoredProgress();
