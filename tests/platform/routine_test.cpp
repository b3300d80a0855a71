// Routines: stepping by frames and seconds, waits on scaled and real time,
// nesting, stopping, failures, and dying with the owner or its scene.
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/routine.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;

namespace {

using enginetest::kFrame;

// Counts how many are alive, so a test can see that a routine's frame was destroyed.
struct Sentinel {
    static inline int alive = 0;
    Sentinel() { ++alive; }
    ~Sentinel() { --alive; }
    // A copy would go uncounted while its destructor still subtracts one, so alive would fall
    // below the true number.
    Sentinel(const Sentinel&) = delete;
};

// Owns one engine per test. It is built with the fixture's members, before SetUp runs, and
// destroyed inside TearDown so that the Sentinel check can follow it.
class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time is static state, so a time scale or frame count left by one test would shift the
        // waits of the next.
        Time::reset();
        Sentinel::alive = 0;
        scene = &engine.createEmptyScene("s");
    }
    void TearDown() override {
        // Must come before the check below: a routine still waiting, such as an endless counter,
        // keeps its Sentinel until the engine destroys its frame. After this, engine and scene
        // dangle.
        owned.reset();
        Time::reset();
        EXPECT_EQ(Sentinel::alive, 0) << "every routine frame is gone with the engine";
    }
    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    // Declared before engine, which binds to it: members are initialised in declaration order.
    std::unique_ptr<Engine> owned = std::make_unique<Engine>();
    Engine& engine = *owned;
    Scene* scene = nullptr;
};

// Has no end of its own, so it runs until it is stopped or its owner goes. Starting it counts once
// and each resume once more: n frames give n + 1. The Sentinel lives in the coroutine frame across
// the waits. steps is a reference and must outlive the last resume; destroying the frame does not
// touch it.
Routine counter(int& steps) {
    Sentinel s;
    for (;;) {
        ++steps;
        co_await nextFrame();
    }
}

Routine waitThen(double seconds, bool realtime, bool& done) {
    // The parameter hides the function of the same name, hence the engine:: in front.
    co_await (realtime ? secondsRealtime(seconds) : engine::seconds(seconds));
    done = true;
}

}  // namespace

TEST_F(RoutineTest, StartsAtOnceThenResumesOncePerFrame) {
    GameObject& o = scene->createObject("o");
    int steps = 0;
    RoutineHandle h = startRoutine(o, counter(steps));
    EXPECT_EQ(steps, 1) << "runs up to its first wait when started";
    frames(1);
    EXPECT_EQ(steps, 2);
    frames(5);
    EXPECT_EQ(steps, 7);
    EXPECT_FALSE(h.done());
    h.stop();
    EXPECT_TRUE(h.done());
    EXPECT_EQ(Sentinel::alive, 0) << "stopping destroys the frame at once";
    frames(3);
    EXPECT_EQ(steps, 7);
}

TEST_F(RoutineTest, RoutineStartedDuringUpdateWaitsForTheNextFrame) {
    int steps = 0;
    struct Starter : Component {
        int* steps;
        bool started = false;
        void update() override {
            // Without the flag each update would start another counter on the same int, and the
            // second frame would raise it by more than one.
            if (!started) startRoutine(*this, counter(*steps));
            started = true;
        }
    };
    scene->createObject("o").addComponent<Starter>().steps = &steps;
    frames(1);
    EXPECT_EQ(steps, 1) << "its first wait is not ended by the same frame's resume pass";
    frames(1);
    EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, SecondsFollowScaledTimeAndRealtimeDoesNot) {
    GameObject& o = scene->createObject("o");
    bool scaled = false, real = false;
    startRoutine(o, waitThen(0.5, false, scaled));
    startRoutine(o, waitThen(0.5, true, real));
    Time::timeScale = 0;
    // 40 frames of 1/60 s are about 0.67 s of real time, past the 0.5 s wait.
    frames(40);
    EXPECT_FALSE(scaled) << "no scaled time passes while the time scale is 0";
    EXPECT_TRUE(real);
    Time::timeScale = 1;
    // 29 frames give about 0.483 s of scaled time, just short of the wait; the 30th reaches 0.5 s.
    frames(29);
    EXPECT_FALSE(scaled);
    frames(1);
    EXPECT_TRUE(scaled) << "ends on the frame that reaches half a second";
}

TEST_F(RoutineTest, ZeroSecondsStillWaitsOneFrameAndUntilWaitsForItsCondition) {
    GameObject& o = scene->createObject("o");
    bool afterZero = false, open = false, passed = false;
    startRoutine(o, waitThen(0, false, afterZero));
    EXPECT_FALSE(afterZero);
    frames(1);
    EXPECT_TRUE(afterZero);

    // The flags are parameters, not captures: the coroutine frame keeps its parameters across
    // waits, while captures stay in the closure object. The condition refers to open, so a later
    // change of the flag is seen.
    auto gate = [](bool& open, bool& passed) -> Routine {
        co_await until([&] { return open; });
        passed = true;
    };
    startRoutine(o, gate(open, passed));
    frames(3);
    EXPECT_FALSE(passed);
    open = true;
    frames(1);
    EXPECT_TRUE(passed);

    bool immediate = false;
    bool yes = true;
    // The routine runs to its end inside startRoutine, before any frame is stepped.
    startRoutine(o, gate(yes, immediate));
    EXPECT_TRUE(immediate) << "a condition that already holds does not wait";
}

TEST_F(RoutineTest, AwaitedRoutinesRunAsStepsOfTheirParent) {
    GameObject& o = scene->createObject("o");
    std::vector<std::string> trace;
    // name is taken by value, so the child's frame owns the string it reads after the wait.
    auto child = [](std::vector<std::string>& t, std::string name) -> Routine {
        t.push_back(name + " begins");
        co_await nextFrame();
        t.push_back(name + " ends");
    };
    // The captured child is read from this closure again for "b", after a wait, so the closure
    // must outlive the routine.
    auto parent = [child](std::vector<std::string>& t) -> Routine {
        t.push_back("parent begins");
        co_await child(t, "a");
        t.push_back("parent between");
        co_await child(t, "b");
        t.push_back("parent ends");
    };
    RoutineHandle h = startRoutine(o, parent(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent begins", "a begins"}));
    frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent begins", "a begins", "a ends", "parent between", "b begins"}))
        << "the parent continues in the frame its child ends";
    // The wait of "b" began during the first frame, so it takes a second one to end; the parent
    // then finishes in that same frame.
    frames(1);
    EXPECT_EQ(trace.back(), "parent ends");
    EXPECT_TRUE(h.done());
}

TEST_F(RoutineTest, RoutineDiesWithItsOwnerAndNothingOfItRunsAgain) {
    GameObject& owner = scene->createObject("owner");
    GameObject& other = scene->createObject("other");
    int ownerSteps = 0, otherSteps = 0;
    RoutineHandle mine = startRoutine(owner, counter(ownerSteps));
    startRoutine(other, counter(otherSteps));
    // A nested routine waiting inside the owner's routine dies too.
    auto nested = [](int& steps) -> Routine { co_await counter(steps); };
    int nestedSteps = 0;
    startRoutine(owner, nested(nestedSteps));
    // One Sentinel for each counter: the owner's, the other object's and the one inside nested,
    // which has none itself.
    EXPECT_EQ(Sentinel::alive, 3);
    frames(2);

    scene->destroy(owner);
    frames(1);  // the owner goes at the end of this frame
    EXPECT_TRUE(mine.done());
    EXPECT_EQ(Sentinel::alive, 1) << "only the other object's routine is left";
    // Read after the destroying frame, so the test does not depend on whether the owner's routines
    // still had a turn in it.
    int before = ownerSteps + nestedSteps;
    frames(5);
    EXPECT_EQ(ownerSteps + nestedSteps, before);
    // 3 is the start plus two frames, 1 the frame that destroyed the owner, 5 the frames after it.
    EXPECT_EQ(otherSteps, 3 + 1 + 5);
}

TEST_F(RoutineTest, RoutinesStopBeforeTheOwnersOnDestroyRuns) {
    GameObject& owner = scene->createObject("owner");
    int steps = 0;
    startRoutine(owner, counter(steps));
    struct Watch : Component {
        int* out = nullptr;
        void onDestroy() override { *out = Sentinel::alive; }
    };
    // Starts at -1 so that an onDestroy that never runs fails the check instead of passing as 0.
    int aliveAtOnDestroy = -1;
    owner.addComponent<Watch>().out = &aliveAtOnDestroy;
    scene->destroy(owner);
    scene->flushDestroyed();
    EXPECT_EQ(aliveAtOnDestroy, 0);
}

TEST_F(RoutineTest, SceneUnloadStopsTheRoutinesOfItsObjectsOnly) {
    engine.registerScene("next", [](Scene&) {});
    int sceneSteps = 0, keptSteps = 0;
    startRoutine(scene->createObject("local"), counter(sceneSteps));
    GameObject& kept = scene->createObject("kept");
    engine.dontDestroyOnLoad(kept);
    startRoutine(kept, counter(keptSteps));
    engine.loadScene("next");
    frames(3);
    EXPECT_EQ(Sentinel::alive, 1);
    EXPECT_EQ(engine.routines().runningCount(), 1);
    // One step at the start and one in each of three frames: the scene change costs the kept
    // routine no turn.
    EXPECT_EQ(keptSteps, 4);
}

TEST_F(RoutineTest, ExceptionIsLoggedAndEndsOnlyThatRoutine) {
    GameObject& o = scene->createObject("o");
    auto failing = []() -> Routine {
        Sentinel s;
        co_await nextFrame();
        throw std::runtime_error("disk on fire");
    };
    auto parent = [failing](bool& after) -> Routine {
        co_await failing();
        after = true;  // never reached: a failure ends the whole run
    };
    int steps = 0;
    bool after = false;
    startRoutine(o, counter(steps));
    // Has to exist before the frames in which the routine throws, and it still records the error
    // while the log is quiet.
    log::Capture capture;
    log::setQuiet(true);
    RoutineHandle h = startRoutine(o, parent(after));
    frames(2);
    log::setQuiet(false);
    EXPECT_TRUE(h.done());
    EXPECT_FALSE(after);
    EXPECT_EQ(capture.count(LogLevel::Error, "disk on fire"), 1);
    EXPECT_EQ(steps, 3) << "the frame loop and other routines go on";
    EXPECT_EQ(Sentinel::alive, 1);
}

TEST_F(RoutineTest, ARoutineMayStopItselfOrTheOthers) {
    GameObject& o = scene->createObject("o");
    int victimSteps = 0;
    RoutineHandle victim = startRoutine(o, counter(victimSteps));
    // Empty until startRoutine returns, by which time killer has already run to its first wait.
    // That wait is what lets killer find a filled handle when it stops itself.
    RoutineHandle self;
    int selfSteps = 0;
    auto killer = [](RoutineHandle& victim, RoutineHandle& self, int& steps) -> Routine {
        Sentinel s;
        co_await nextFrame();
        victim.stop();
        ++steps;
        self.stop();  // takes effect at the next wait
        ++steps;
        co_await nextFrame();
        ++steps;
    };
    self = startRoutine(o, killer(victim, self, selfSteps));
    frames(3);
    EXPECT_TRUE(victim.done());
    EXPECT_TRUE(self.done());
    // Both increments around self.stop() run, since the running frame is not torn down under it;
    // the one after the wait does not.
    EXPECT_EQ(selfSteps, 2);
    EXPECT_EQ(Sentinel::alive, 0);
}

TEST_F(RoutineTest, StoppingAllRoutinesOfAnObject) {
    GameObject& a = scene->createObject("a");
    GameObject& b = scene->createObject("b");
    int sa = 0, sb = 0;
    startRoutine(a, counter(sa));
    startRoutine(a, counter(sa));
    startRoutine(b, counter(sb));
    EXPECT_EQ(engine.routines().stopAll(a), 2);
    frames(2);
    // The two counters share sa and each added one when started, so 2 means neither ran again.
    EXPECT_EQ(sa, 2);
    EXPECT_EQ(sb, 3);
}

TEST(Generator, YieldsEachValueThenEnds) {
    auto gen = []() -> Generator<int> {
        for (int i = 1; i <= 3; ++i) co_yield i * 10;
    }();
    std::vector<int> got;
    while (gen.next()) got.push_back(gen.value());
    EXPECT_EQ(got, (std::vector<int>{10, 20, 30}));
    // Resuming a finished coroutine is undefined behaviour, so next() must report the end without
    // resuming.
    EXPECT_FALSE(gen.next()) << "stays ended";
}

TEST_F(RoutineTest, RoutineDrivesAGeneratorKeepingItsLastValue) {
    GameObject& o = scene->createObject("o");
    auto steps = []() -> Generator<std::string> {
        co_yield "loading";
        co_yield "decoding";
        co_yield "done";
    };
    std::string last;
    int frameSeen = 0;
    auto runner = [steps](std::string& last, int& frameSeen) -> Routine {
        // Held in the routine's own frame, so the generator keeps its place between waits.
        auto g = steps();
        while (g.next()) {
            last = g.value();
            co_await nextFrame();
        }
        // "loading" comes at the start, "decoding" in frame 0 and "done" in frame 1; in frame 2
        // next() returns false and the loop ends.
        frameSeen = int(Time::frameCount);
    };
    startRoutine(o, runner(last, frameSeen));
    EXPECT_EQ(last, "loading");
    frames(3);
    EXPECT_EQ(last, "done");
    EXPECT_EQ(frameSeen, 2) << "one value per frame; ends on the third frame";
}
