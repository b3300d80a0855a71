#include "text/scrEnableOnlyForLanguage.h"

#include "core/GameConstants.h"

void scrEnableOnlyForLanguage::start() {
    const bool keep = GCS::d_chinese ? chinese : english;
    if (!keep) gameObject().setActive(false);
}
