/*
 * Gathers a run's tally, floor progress and times into one line of JSON.
 */
#include "core/PlaySummary.h"

#include "base/GameConstants.h"
#include "core/scrConductor.h"
#include "core/scrController.h"

#include <nlohmann/json.hpp>

std::string PlaySummaryLine(const scrController& c, const std::string& level, bool won, double wallSeconds) {
    // A copy, because the recalculation changes the tally and the controller is const here.
    scrMistakesManager tally = c.mistakesManager;
    tally.CalculatePercentAcc();
    // The ordered type keeps keys as inserted; plain json would sort them by name.
    nlohmann::ordered_json j;
    j["level"] = level;
    j["result"] = won ? "won" : "failed";
    j["floors"] = c.floorCount();
    // The floor index counts from 0, so index 96 means 97 floors reached.
    j["floorsReached"] = c.currentSeqID + 1;
    j["accuracy"] = double(tally.percentAcc);
    j["speed"] = double(GCS::currentSpeedRun);
    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    for (int m = 0; m <= int(HitMargin::TooLate); ++m)
        counts[std::string(HitMarginName(HitMargin(m)))] = tally.GetHits(HitMargin(m));
    j["judgments"] = counts;
    const scrConductor* cond = c.conductor();
    j["songSeconds"] = cond ? cond->songposition_minusi() : 0.0;
    j["wallSeconds"] = wallSeconds;
    return j.dump();
}
