// The rules the world map and the world menu share, as pure functions over the saved
// progress: which worlds are open, what a portal shows (its name, lanterns and
// statistics) and which level it opens.
//
// WorldsProgress::Read() takes the stored values once and brings impossible ones
// (negative attempts, a completion outside 0 … 1, a number that is not finite) to the
// nearest sane value, with one warning; it never writes anything back.
#pragma once

#include "core/WorldEntry.h"
#include "platform/math.h"

#include <array>
#include <string>
#include <vector>

namespace WorldRules {

/// Regular worlds counted for opening the next ones.
inline constexpr int NumberOfWorlds = 6;
/// The world map's portal positions: world i (0 … 5) at x = StartX + Spacing × i, its
/// best speed-trial text at one more. The bonus world continues the row at
/// StartX + Spacing × 6 (55, as GCNS::portalPositions), its speed trial at 56.
inline constexpr int StartX = 13, Spacing = 7;

/// One world's stored results, made sane.
struct WorldRecord {
    float completion = 0;      ///< 0 … 1
    float accuracy = 0;        ///< best accuracy, 0 or more (above 1 is legitimate)
    float bestMultiplier = 0;  ///< best speed-trial multiplier (0: none)
    int attempts = 0;          ///< boss-level attempts
    bool highestAccuracy = false;
    bool complete() const { return completion >= 1; }
    bool perfect() const { return accuracy >= 1; }
    bool speedTrialComplete(int world) const;
};

struct WorldsProgress {
    std::array<WorldRecord, 7> worlds{};
    int overallStage = -1;
    /// Stored values that were out of range, as one message (empty when all were sane).
    std::string problems;

    /// The stored progress, with one warning naming every impossible value.
    static WorldsProgress Read();
    bool showSpeedTrials() const { return overallStage > 4; }
    /// worlds[world], or an empty record for a world the game lacks.
    const WorldRecord& world(int world) const;
};

/// Worlds open: two more than the regular worlds complete, at most five; six once five
/// are complete; seven (the bonus world) past overall stage 6.
int UnlockedWorlds(const WorldsProgress& p);
/// World `world` (zero-based) is locked with `unlocked` worlds open; a negative index
/// never is.
bool IsWorldLocked(int world, int unlocked);

/// What building a level select with `unlocked` open worlds changes in WorldMenuState.
struct UnlockChange {
    /// The newest world opened since the last level select of this run, or -1.
    int newPortal = -1;
    /// Speed-trial mode was switched off because a world opened.
    bool speedTrialsSwitchedOff = false;
};
UnlockChange RecordUnlocked(int unlocked);

/// The world portal's entry of `world`: from stored progress (WorldEntry::Enter).
WorldEntry::Entry EnterPortal(int world, bool speedTrial, const WorldsProgress& p, bool benchmark = false);

// --- What a portal shows
/// "World 3", "World B"; on the world menu in speed-trial mode with a smaller second
/// line "Speed trial" (`fontSize` is the name's size in points).
std::string WorldNameText(int world, bool speedTrialLine = false, float fontSize = 0);
/// Local positions of the lanterns shown, in lantern order (1 … 3 shown).
std::vector<engine::Vec2> LanternPositions(int shown);
/// Which lanterns are lit: complete, perfect, speed trial complete.
std::array<bool, 3> Lanterns(int world, const WorldsProgress& p);
/// An accuracy as shown: "98.76", or "100% + 5.23" above 1.
std::string AccuracyText(float accuracy);

struct StyledText {
    std::string text;
    bool gold = false;  ///< shown in the controller's goldTextColor
    bool operator==(const StyledText&) const = default;
};
/// The statistics text of a world portal. `mobileMenu` joins the lines with blanks
/// and leaves a locked world empty; `speedTrialsMode` (world menu) shows the best
/// speed-trial multiplier instead when speed trials are shown.
StyledText WorldStatsText(int world, const WorldsProgress& p, bool mobileMenu, bool speedTrialsMode, int unlocked);
/// The world map's best-multiplier text of `world` while the planet stands at the
/// best-multiplier position of world `planetWorld` (-1: none).
StyledText BestMultiplierText(int world, int planetWorld, const WorldsProgress& p);
/// The world map's world under the planet at x: i where StartX + Spacing × i is the
/// rounded x plus `shift` (0: the portal, 1: the best-multiplier text), or -1.
/// Worlds 0 … 6 (the bonus world continues the row).
int WorldAt(float x, int shift = 0);
/// The description key of a world ("world3.description"); empty for a negative index.
std::string DescriptionKey(int world);

}  // namespace WorldRules
