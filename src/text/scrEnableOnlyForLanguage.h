// Shows its object only in the edition it is meant for: the Chinese edition
// (GCS.d_chinese) keeps objects marked `chinese`, any other keeps those marked `english`.
#pragma once

#include "platform/object.h"

class scrEnableOnlyForLanguage : public engine::Cloneable<scrEnableOnlyForLanguage> {
public:
    bool english = false;
    bool chinese = false;

    void start() override;
};
