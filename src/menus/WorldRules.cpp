/*
 * Turns stored progress into what the level selects show and allow. Read takes one corrected
 * snapshot of the saves, and the functions after it work out from that snapshot how many worlds
 * are open, which lanterns are lit and what the texts say. The texts are localized templates whose
 * bracketed placeholders are filled in here, with size and colour tags added around the values.
 * RecordUnlocked is the one function that changes shared state: it compares the new count with the
 * one in WorldMenuState and then overwrites it, so a second call with the same count reports
 * nothing new.
 */
#include "menus/WorldRules.h"

#include "base/GameConstants.h"
#include "base/WorldMenuState.h"
#include "platform/log.h"
#include "progress/Persistence.h"
#include "text/KrString.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace WorldRules {

namespace {

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, as an empty one would match without end.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

// Starts with one empty line, so an empty text still yields one entry. "a\r\nb" gives "a" and "b".
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == '\n') out.emplace_back();
        else if (c != '\r') out.back() += c;
    }
    return out;
}

// A stored number made sane: not finite → 0, then into [low, high].
float sane(float v, float low, float high, const char* what, int world, std::string& problems) {
    // Finiteness is tested first because std::clamp would let a NaN through; an infinity becomes 0
    // too, not `high`.
    float fixed = std::isfinite(v) ? std::clamp(v, low, high) : 0.f;
    if (fixed != v || !std::isfinite(v)) {
        if (!problems.empty()) problems += ", ";
        problems += fmt::format("{} of world {} was {} (shown as {})", what, world + 1, v, fixed);
    }
    return fixed;
}

// Only the opening tag: whatever is put behind it has to close with "</size>".
constexpr const char* kSize = "<size=250>";

// A stored 0 (no trial yet) shows as "1.0".
std::string multiplierText(float m) { return fmt::format("{:.1f}", std::max(m, 1.f)); }

// Appends the multiplier still to be reached, unless the trial is complete or the world is past
// index 5, which has no aim. `gold` is only ever raised here, so the caller sets its starting
// value.
std::string withAim(std::string text, int world, const WorldRecord& r, bool& gold) {
    if (world > 5) return text;
    if (r.speedTrialComplete(world)) {
        gold = true;
        return text;
    }
    std::string aim = KrString::Get("levelSelect.SpeedTrialAim");
    replaceAll(aim, "[aimMultiplier]", fmt::format("{:.1f}", Persistence::GetSpeedTrialAimForWorld(world)));
    return text + " ~ " + aim;
}

}  // namespace

// The comparison is strict and the limits lie just under 1.1 and 1.5, so a stored value a little
// short of those from float rounding still counts.
bool WorldRecord::speedTrialComplete(int world) const { return bestMultiplier > (world == 5 ? 1.09f : 1.49f); }

WorldsProgress WorldsProgress::Read() {
    WorldsProgress p;
    for (int w = 0; w < int(p.worlds.size()); ++w) {
        WorldRecord& r = p.worlds[size_t(w)];
        r.completion = sane(Persistence::GetPercentCompletion(w), 0, 1, "completion", w, p.problems);
        r.accuracy = sane(Persistence::GetBestPercentAccuracy(w), 0, 1e6f, "best accuracy", w, p.problems);
        r.bestMultiplier = sane(Persistence::GetBestSpeedMultiplier(w), 0, 1e6f, "best speed", w, p.problems);
        const int attempts = Persistence::GetWorldAttempts(w);
        r.attempts = std::max(attempts, 0);
        if (attempts < 0) {
            if (!p.problems.empty()) p.problems += ", ";
            p.problems += fmt::format("attempts of world {} were {} (shown as 0)", w + 1, attempts);
        }
        r.highestAccuracy = Persistence::IsHighestPossibleAcc(w);
    }
    p.overallStage = Persistence::GetOverallProgressStage();
    if (!p.problems.empty()) {
        // Level selects read the progress each time they are built: say it once per content.
        static std::string warned;
        if (warned != p.problems) engine::log::warningf("Saved progress out of range: {}", p.problems);
        warned = p.problems;
    }
    return p;
}

// The fallback is one shared static record of zeros, so callers can read the result without
// checking the index.
const WorldRecord& WorldsProgress::world(int w) const {
    static const WorldRecord none;
    return w >= 0 && w < int(worlds.size()) ? worlds[size_t(w)] : none;
}

// With 0 regular worlds complete 2 are open, with 3 or 4 complete 5 are, with 5 complete 6 are.
// The stage test comes last because it overrides the count.
int UnlockedWorlds(const WorldsProgress& p) {
    int complete = 0;
    for (int w = 0; w < NumberOfWorlds; ++w) complete += p.worlds[size_t(w)].complete() ? 1 : 0;
    int unlocked = std::min(complete + 2, 5);
    if (complete > 4) unlocked = 6;
    if (p.overallStage > 6) unlocked = 7;
    return unlocked;
}

bool IsWorldLocked(int world, int unlocked) { return world >= 0 && world >= unlocked; }

// A recorded count of -1 means no level select was built yet, so the first call reports nothing.
// Going from 2 to 3 gives newPortal 2; if several worlds open at once, only the last is named.
UnlockChange RecordUnlocked(int unlocked) {
    UnlockChange c;
    if (WorldMenuState::worldsUnlockedCount != -1 && WorldMenuState::worldsUnlockedCount < unlocked) {
        c.newPortal = unlocked - 1;
        c.speedTrialsSwitchedOff = WorldMenuState::speedTrialsMode;
        WorldMenuState::speedTrialsMode = false;
    }
    WorldMenuState::worldsUnlockedCountOld = WorldMenuState::worldsUnlockedCount;
    WorldMenuState::worldsUnlockedCount = unlocked;
    return c;
}

// The lock is worked out from `p`, not from the count in WorldMenuState. As at most 7 worlds are
// open, an index of 7 or more is always refused here.
WorldEntry::Entry EnterPortal(int world, bool speedTrial, const WorldsProgress& p, bool benchmark) {
    if (IsWorldLocked(world, UnlockedWorlds(p))) return {};
    return WorldEntry::Enter(world, speedTrial, p.world(world).attempts, p.overallStage, benchmark);
}

// The second line gets two thirds of the name's size, 24 points giving 16, so `fontSize` has to be
// passed whenever that line is wanted.
std::string WorldNameText(int world, bool speedTrialLine, float fontSize) {
    std::string name = KrString::Get("levelSelect.world");
    replaceAll(name, "[number]", WorldEntry::WorldName(world));
    if (speedTrialLine)
        name += fmt::format("\n<size={}>{}</size>", int(std::lround(fontSize * 2 / 3)), KrString::Get("levelSelect.SpeedTrial"));
    return name;
}

std::vector<engine::Vec2> LanternPositions(int shown) {
    switch (shown) {
        case 1: return {{-0.06042726f, 0.01435363f}};
        case 2: return {{-1.175f, 0.034f}, {1.14f, 0.03399968f}};
        case 3: return {{-2.090776f, 0.4f}, {-0.06042726f, 0.01435363f}, {2.078689f, 0.4f}};
        default: return {};
    }
}

std::array<bool, 3> Lanterns(int world, const WorldsProgress& p) {
    const WorldRecord& r = p.world(world);
    return {r.complete(), r.perfect(), r.speedTrialComplete(world)};
}

// 0.9876 gives "98.76", exactly 1 gives "100.00" and 1.0523 gives "100% + 5.23".
std::string AccuracyText(float a) {
    if (a > 1) return "100% + " + fmt::format("{:.2f}", (a - 1) * 100);
    return fmt::format("{:.2f}", a * 100);
}

StyledText WorldStatsText(int world, const WorldsProgress& p, bool mobileMenu, bool speedTrialsMode, int unlocked) {
    StyledText out;
    const WorldRecord& r = p.world(world);
    const std::string S = kSize;
    const std::string separator = mobileMenu ? "    " : "\n";
    if (mobileMenu && IsWorldLocked(world, unlocked)) return out;
    if (!r.complete()) {
        std::vector<std::string> l = lines(KrString::Get("levelSelect.worldStatsIncomplete"));
        // A translation with fewer lines is padded with empty ones, so the indexing below stays in
        // range.
        l.resize(std::max<size_t>(l.size(), 2));
        // The placeholder is filled before the colour brackets: in "[[[pctComplete]]]", replacing
        // "[[" first would take the placeholder's own bracket.
        replaceAll(l[0], "[pctComplete]", S + fmt::format("{:.2f}", r.completion * 100) + "</size>");
        replaceAll(l[0], "[[", "<color=#00aaff>");
        replaceAll(l[0], "]]", "</color>");
        replaceAll(l[1], "[numAttempts]", S + std::to_string(r.attempts) + "</size>");
        replaceAll(l[1], "[[", "<color=#cccc00>");
        replaceAll(l[1], "]]", "</color>");
        out.text = l[0] + separator + l[1];
    } else if (r.accuracy != 0) {
        std::vector<std::string> l = lines(KrString::Get("levelSelect.worldStatsComplete"));
        l.resize(std::max<size_t>(l.size(), 3));
        replaceAll(l[0], "[[", "<color=#00aaff>");
        replaceAll(l[0], "]]", "</color>");
        replaceAll(l[0], "100%", S + "100%</size>");
        replaceAll(l[1], "[[", "<color=#cccc00>");
        replaceAll(l[1], "]]", "</color>");
        replaceAll(l[2], "[pctAccuracy]", AccuracyText(r.accuracy));
        l[2] = S + l[2] + "</size>";
        if (r.highestAccuracy) l[2] = "<color=#FFDA00>" + l[2] + "</color>";
        out.text = mobileMenu ? l[0] + separator + l[1] + " " + l[2] : l[0] + "\n\n" + l[1] + "\n" + l[2];
    } else {
        // A complete world with an accuracy of 0 has no accuracy to show and gets a text of its
        // own.
        out.text = KrString::Get("levelSelect.worldStatsCompleteCheckpoint");
    }
    // Replaces the text built above instead of adding to it.
    if (p.showSpeedTrials() && mobileMenu && speedTrialsMode) {
        std::string best = KrString::Get("levelSelect.SpeedTrialBest");
        replaceAll(best, "[bestMultiplier]", multiplierText(r.bestMultiplier));
        out.gold = false;
        out.text = withAim(best, world, r, out.gold);
    }
    return out;
}

StyledText BestMultiplierText(int world, int planetWorld, const WorldsProgress& p) {
    StyledText out;
    const WorldRecord& r = p.world(world);
    if (planetWorld == world) {
        std::string best = KrString::Get("levelSelect.SpeedTrialBest");
        replaceAll(best, "[bestMultiplier]", multiplierText(r.bestMultiplier));
        out.text = withAim(best, world, r, out.gold);
    } else {
        out.text = KrString::Get("levelSelect.multiplier");
        replaceAll(out.text, "[multiplier]", multiplierText(r.bestMultiplier));
        // Repeats withAim's limit at index 5, so the bonus world is gold in neither form of the
        // text.
        out.gold = world <= 5 && r.speedTrialComplete(world);
    }
    return out;
}

// Compares whole numbers: x = 20.4 rounds to 20 = 13 + 7 × 1 and gives world 1, while x = 16 gives
// -1.
int WorldAt(float x, int shift) {
    const long rounded = std::lround(x);
    for (int i = 0; i < GCNS::numOfWorlds; ++i)
        if (rounded == StartX + Spacing * i + shift) return i;
    return -1;
}

std::string DescriptionKey(int world) { return world < 0 ? std::string() : "world" + std::to_string(world + 1) + ".description"; }

}  // namespace WorldRules
