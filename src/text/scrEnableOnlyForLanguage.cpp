/*
 * Deactivates its object at start unless the running edition's flag is set.
 */
#include "text/scrEnableOnlyForLanguage.h"

#include "base/GameConstants.h"

void scrEnableOnlyForLanguage::start() {
    const bool keep = GCS::d_chinese ? chinese : english;
    if (!keep) gameObject().setActive(false);
}
