/*
 * Two components report progress to web portals, each reached by static calls through its own
 * instance_. scrKongAPI hands its object name and callback to the page through the bridge, and
 * Submit sends nothing until that callback has set connected_. scrNewgroundsAPIManager waits out a
 * timer, looks for a client once and becomes instance_ only if it finds one; its medal checks then
 * compare GCS::maxlevel with the world table.
 */
#include "online/WebPortalStats.h"

#include "base/GameConstants.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <charconv>

// ============================================================== the hosting page

std::string scrKongAPI::InitialisationScript() {
    return std::string("if(typeof(kongregateUnitySupport) != 'undefined'){ kongregateUnitySupport.initAPI('") + kObjectName +
           "', '" + kLoadedCallback + "'); };";
}

void scrKongAPI::start() {
    // One object for the whole run: a copy in a later scene goes away.
    if (instance_ && instance_ != this) {
        gameObject().scene().destroy(gameObject());
        return;
    }
    instance_ = this;
    // Named before the script runs, because the script gives the page this name to call back on.
    gameObject().name = kObjectName;
    if (engine::Engine* e = engine::Engine::current()) e->dontDestroyOnLoad(gameObject());
    if (bridge) bridge->Evaluate(InitialisationScript());
}

void scrKongAPI::onDestroy() {
    // A duplicate that start destroys must not clear the surviving object's pointer, hence the
    // test.
    if (instance_ == this) instance_ = nullptr;
}

void scrKongAPI::OnKongregateAPILoaded(std::string_view userInfo) {
    engine::log::info("Kong connected!");
    // Set before the text is parsed, so malformed user information still leaves Submit working.
    connected_ = true;
    OnKongregateUserInfo(userInfo);
}

bool scrKongAPI::OnKongregateUserInfo(std::string_view userInfo) {
    const size_t bar = userInfo.find('|');
    long long id = 0;
    bool ok = bar != std::string_view::npos && bar > 0;
    if (ok) {
        const char* first = userInfo.data();
        const char* last = first + bar;
        auto r = std::from_chars(first, last, id);
        // "42|name" gives 42. "42x|name" stops short of the bar, "-1|name" is negative and a
        // number too large for long long sets ec; all three are refused, and userId_ keeps its
        // earlier value.
        ok = r.ec == std::errc() && r.ptr == last && id >= 0;
    }
    if (!ok) {
        // The text itself is not repeated: it names a person.
        engine::log::warning("Kongregate: the user information is not \"id|name\"; ignored");
        return false;
    }
    userId_ = id;
    engine::log::info("Kongregate: user information received");
    return true;
}

void scrKongAPI::Submit(std::string_view statistic, int value) {
    if (!Connected() || !instance_->bridge) return;
    instance_->bridge->Call(kSubmitFunction, statistic, value);
}

void scrKongAPI::SubmitProgress() {
    if (!GCS::d_kong) return;
    Submit("Highest Level", GCS::maxlevel - 1);
    Submit("Calibration Rank", GCS::maxcalibrationrank);
}

// ================================================================ medal portal

void scrNewgroundsAPIManager::update() {
    if (searched_) return;
    // A second of frame time, then the client is looked for once.
    connectTimer_ -= engine::Time::deltaTime;
    // With frames of 0.25 s the timer reads 0 after the fourth, which still waits, and the search
    // runs on the fifth.
    if (connectTimer_ >= 0) return;
    searched_ = true;
    connect();
}

void scrNewgroundsAPIManager::connect() {
    m_output = "\nlooking for API..";
    PortalMedalClient* client = nullptr;
    if (findClient) {
        client = findClient();
    } else if (engine::Engine* e = engine::Engine::current()) {
        for (const auto& scene : e->scenes())
            if (engine::GameObject* o = scene->findWithTag(kClientTag))
                if ((client = o->getComponent<PortalMedalClient>())) break;
    }
    if (!client) return;
    m_API = client;
    instance_ = this;
    m_output += "..found!";
    m_API->Connect(credentials);
    m_API->GetMedals();
}

void scrNewgroundsAPIManager::onDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void scrNewgroundsAPIManager::CheckMedals() {
    engine::log::info("checking!");
    if (!m_API) return;
    // Nothing is remembered between checks, so each call asks again for every medal already
    // reached.
    for (const Medal& m : kMedals)
        if (GCS::maxlevel >= GCNS::worldlevels[size_t(m.world)]) m_API->UnlockMedal(m.name);
}

void scrNewgroundsAPIManager::StaticCheckMedals() {
    // Every build that connects also checks: both follow d_newgrounds alone (tying
    // the connection and the check to opposite builds would unlock nothing, ever).
    if (!GCS::d_newgrounds) return;
    if (instance_) {
        instance_->CheckMedals();
        m_output += "\nWE ARE CHECKINNNNN";
    } else {
        m_output += "\nINSTANCE NOT FOUND";
    }
}
