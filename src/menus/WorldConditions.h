// Menu objects shown or removed by the platform, the debug switches or the saved
// progress. Each checks once before its first frame unless it says otherwise;
// "removed" deactivates its object.
#pragma once

#include "core/VorloBase.h"

#include <string>

/// One condition: the object stays while `keep()` holds.
class scrMenuCondition : public VorloBase {
public:
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    /// Whether the object stays.
    virtual bool keep() const = 0;
};

class scrDisableIfMobile : public scrMenuCondition {
public:
    bool keep() const override;
};
class scrDisableIfNotMobile : public scrMenuCondition {
public:
    bool keep() const override;
};
class scrDisableIfNoCheat : public scrMenuCondition {
public:
    bool keep() const override;
};
class scrDisableIfNotGameWorld : public scrMenuCondition {
public:
    bool keep() const override;
};
class scrDisableIfNotJudge : public scrMenuCondition {
public:
    bool keep() const override;
};
class scrDisableIfNotMessupPossible : public scrMenuCondition {
public:
    bool keep() const override;
};
class scrDisableIfOverallProgressStage : public scrMenuCondition {
public:
    int requiredStage = 0;
    bool keep() const override;
};
class scrDisableIfWorldNotComplete : public scrMenuCondition {
public:
    int world = 0;
    bool keep() const override;
};
class scrMenuContinueDisable : public scrMenuCondition {
public:
    bool keep() const override;
};

/// Checked every frame: the object goes while GCS.maxlevel does not match the flag.
class scrDisableIfNotAllLevelsComplete : public VorloBase {
public:
    bool disableIfAllLevelsComplete = false;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void update() override;
    /// Whether the object stays at the present GCS.maxlevel.
    bool keep() const;
};

/// Names the debug modes that are on (every frame).
class scrShowIfDebug : public VorloBase {
public:
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void update() override;
    /// The text for the present switches.
    static std::string Text();
};

/// The highest level reached, or the warning of a clear in progress (every frame; the
/// text is scrMaxLevelTracker's).
class scrMaxLevelTrackerText : public VorloBase {
public:
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void update() override;
};
