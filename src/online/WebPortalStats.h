// Statistics and medals for the two web game portals. The desktop game ships with
// both switched off (GCS::d_kong, GCS::d_newgrounds); a web build supplies the page
// bridge and the medal client behind the two interfaces below.
//
//   scrKongAPI              asks the hosting page for its API, then submits
//                           "Highest Level" and "Calibration Rank" to it
//   scrNewgroundsAPIManager finds the portal's medal client a second after start,
//                           connects it and unlocks the world medals on each
//                           portal landing
//
// Identifiers and keys are settings handed to the client, never logged. Who the
// portal user is is not logged either: these logs go into bug reports.
#pragma once

#include "platform/object.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

/// The hosting web page's script bridge.
class PortalPageBridge {
public:
    virtual ~PortalPageBridge() = default;
    /// Evaluates a short script on the page.
    virtual void Evaluate(std::string_view script) = 0;
    /// Calls the page function `function` with a statistic's name and value.
    virtual void Call(std::string_view function, std::string_view statistic, int value) = 0;
};

/// The medal portal's identifier and encryption key (settings, never in code).
struct PortalCredentials {
    std::string applicationId, encryptionKey;
};

/// The medal portal's client (a component on the object tagged "NewgroundsAPI").
class PortalMedalClient : public engine::Component {
public:
    virtual void Connect(const PortalCredentials& credentials) = 0;
    virtual void GetMedals() = 0;
    /// The client decides whether a medal is already unlocked.
    virtual void UnlockMedal(std::string_view name) = 0;
};

class scrKongAPI : public engine::Component {
public:
    static constexpr const char* kObjectName = "KongregateAPI";
    static constexpr const char* kLoadedCallback = "OnKongregateAPILoaded";
    static constexpr const char* kSubmitFunction = "kongregate.stats.submit";

    /// The page bridge (set before the first frame).
    PortalPageBridge* bridge = nullptr;

    static scrKongAPI* instance() { return instance_; }
    /// The page's API has answered.
    static bool Connected() { return instance_ && instance_->connected_; }

    /// The script that asks the page's portal object to load its API for this object.
    static std::string InitialisationScript();

    void start() override;
    void onDestroy() override;

    /// The page's answer: connected, then the user information.
    void OnKongregateAPILoaded(std::string_view userInfo);
    /// "ID|NAME[|…]"; false (with a warning) when there is no "|" or the id is not a number.
    bool OnKongregateUserInfo(std::string_view userInfo);
    /// The portal user's id from the last accepted user information (0: none).
    long long userId() const { return userId_; }

    /// Sends a statistic; dropped (not queued) until the page has answered.
    static void Submit(std::string_view statistic, int value);
    /// A play scene's saved data is set up: the two statistics, with GCS::d_kong on.
    static void SubmitProgress();

private:
    static inline scrKongAPI* instance_ = nullptr;
    bool connected_ = false;
    long long userId_ = 0;
};

class scrNewgroundsAPIManager : public engine::Component {
public:
    static constexpr const char* kClientTag = "NewgroundsAPI";

    /// A world medal and the first level index of its world.
    struct Medal {
        const char* name;
        int world;  ///< index into GCNS::worldlevels
    };
    static constexpr std::array<Medal, 3> kMedals{{{"Duriv Ozire", 1}, {"Dizo dez Udozozaz", 2}, {"Ra Ve Ruderudav", 3}}};

    /// The client's diagnostic text (shown by a web build's debug overlay).
    static inline std::string m_output;

    /// Handed to the client on connecting.
    PortalCredentials credentials;
    /// Finds the client; unset: the object tagged "NewgroundsAPI" in the loaded scenes.
    std::function<PortalMedalClient*()> findClient;
    PortalMedalClient* m_API = nullptr;

    static scrNewgroundsAPIManager* instance() { return instance_; }

    void update() override;
    void onDestroy() override;

    /// Unlocks every medal whose world `GCS::maxlevel` has reached, in table order.
    void CheckMedals();
    /// Called when a planet lands on a portal with GCS::d_newgrounds on.
    static void StaticCheckMedals();

private:
    void connect();

    static inline scrNewgroundsAPIManager* instance_ = nullptr;
    double connectTimer_ = 1;
    bool searched_ = false;
};
