// Scenes, objects and the frame loop: update order, messages by tag, deferred
// destruction, templates, scene loads (now, in the background, unloads) and the
// objects that outlive them.
#include "platform/assert.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Appends "<name>.<hook>" to a shared journal for every hook it receives.
class Recorder : public Cloneable<Recorder> {
public:
    // The journal is borrowed, not owned, and must outlive the component, because onDestroy writes
    // to it too. A lower order updates earlier, and a test that doesn't care about order gets 0.
    Recorder(std::vector<std::string>* journal, std::string name, int order = 0)
        : journal_(journal), name_(std::move(name)), order_(order) {}
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDestroy() override { note("destroy"); }
    int updateOrder() const override { return order_; }

private:
    void note(const char* hook) { journal_->push_back(name_ + "." + hook); }
    std::vector<std::string>* journal_;
    std::string name_;
    int order_;
};

// Keeps the journal entries that end with the hook, in their original order. Callers pass the dot
// as well, so ".late" picks "o.late" but neither a callback's "latecb" nor an object whose name
// merely ends in "late".
std::vector<std::string> only(const std::vector<std::string>& journal, const std::string& hook) {
    std::vector<std::string> out;
    for (auto& e : journal)
        if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0) out.push_back(e);
    return out;
}

class EngineTest : public ::testing::Test {
protected:
    // The clock is static state shared by all tests, and one of them leaves timeScale at 2, so it
    // is reset on both sides of a test.
    void SetUp() override { Time::reset(); }
    void TearDown() override { Time::reset(); }
    std::vector<std::string> journal;  // outlives the engine: onDestroy writes to it
    Engine engine;
};

}  // namespace

TEST_F(EngineTest, UpdateOrderFollowsUpdateOrderNotCreationOrScene) {
    // The controller is created first and the conductor last, in different scenes:
    // the order must still be conductor, planets, controller in every phase.
    Scene& a = engine.createEmptyScene("a");
    // The orders 30, 20, 20, 10 run against the order of creation, so a loop that simply walked
    // the objects as created would fail.
    a.createObject("controller").addComponent<Recorder>(&journal, "controller", 30);
    a.createObject("planetRed").addComponent<Recorder>(&journal, "red", 20);
    // Blue ties with red at 20 from another scene. The expected lists put red first, so the
    // outcome of a tie is pinned as well.
    engine.persistentScene().createObject("planetBlue").addComponent<Recorder>(&journal, "blue", 20);
    a.createObject("conductor").addComponent<Recorder>(&journal, "conductor", 10);
    journal.clear();

    engine.step(1.0 / 60);
    EXPECT_EQ(only(journal, ".start"),
              (std::vector<std::string>{"conductor.start", "red.start", "blue.start", "controller.start"}));
    EXPECT_EQ(only(journal, ".update"),
              (std::vector<std::string>{"conductor.update", "red.update", "blue.update", "controller.update"}));
    EXPECT_EQ(only(journal, ".late"),
              (std::vector<std::string>{"conductor.late", "red.late", "blue.late", "controller.late"}));

    // A component added later with a low order runs first from the next frame on.
    a.createObject("early").addComponent<Recorder>(&journal, "early", 0);
    // Without this, front() would still see conductor.update from the previous step.
    journal.clear();
    engine.step(1.0 / 60);
    EXPECT_EQ(only(journal, ".update").front(), "early.update");
}

TEST_F(EngineTest, FramePhasesRunInTheDocumentedOrder) {
    Scene& s = engine.createEmptyScene("s");
    s.createObject("o").addComponent<Recorder>(&journal, "o");
    // The callbacks are registered in exactly the reverse of the order they must run in, so
    // registration order can't pass for phase order.
    for (auto [phase, name] : {std::pair{FramePhase::EndOfFrame, "end"}, {FramePhase::Render, "render"},
                               {FramePhase::Late, "latecb"}, {FramePhase::AfterUpdate, "after"},
                               {FramePhase::Early, "early"}})
        engine.addFrameCallback(phase, [this, n = std::string(name)] { journal.push_back(n); });
    journal.clear();
    engine.step(0.01);
    // A new component starts and updates in the same frame. Callbacks of the Late phase come after
    // the components' own lateUpdate, which is why the callback is named "latecb", apart from
    // "o.late".
    EXPECT_EQ(journal, (std::vector<std::string>{"early", "o.start", "o.update", "after", "o.late", "latecb",
                                                 "render", "end"}));
}

TEST_F(EngineTest, TimeIsScaledButUnscaledTimeAndFrameCountAreNot) {
    engine.createEmptyScene("s");
    engine.step(0.5);
    Time::timeScale = 0;
    engine.step(0.25);
    Time::timeScale = 2;
    engine.step(0.25);
    // Scaled time sums 0.5 x 1, 0.25 x 0 and 0.25 x 2, while unscaled time sums the raw steps 0.5,
    // 0.25 and 0.25. Both totals happen to be 1.0, so the deltas of the last step, 0.5 against
    // 0.25, are what tell the two clocks apart.
    EXPECT_DOUBLE_EQ(Time::time, 0.5 + 0 + 0.5);
    EXPECT_DOUBLE_EQ(Time::unscaledTime, 1.0);
    EXPECT_DOUBLE_EQ(Time::deltaTime, 0.5);
    EXPECT_DOUBLE_EQ(Time::unscaledDeltaTime, 0.25);
    // The frame with timeScale 0 counts like the others.
    EXPECT_EQ(Time::frameCount, 3u);
}

TEST_F(EngineTest, SendMessageReachesExactlyTheActiveTaggedObjects) {
    Scene& s = engine.createEmptyScene("s");
    std::vector<std::string> got;
    // Makes one object per reason to be skipped, each with a handler that logs "name:argument", or
    // -1 when the message carries no int. The name identifies which object was wrongly reached if
    // the test fails.
    auto make = [&](const std::string& name, bool tagged, bool active, GameObject* parent = nullptr) -> GameObject& {
        GameObject& o = s.createObject(name, parent);
        if (tagged) o.addTag("Beat");
        o.setActive(active);
        auto& c = o.addComponent<Recorder>(&journal, name);
        // The name is captured by value because the handler outlives this call of make. The list
        // is captured by reference, which holds as long as messages are sent only inside the test
        // body.
        c.handle("OnBeat", [&got, name](const Message& m) {
            got.push_back(name + ":" + std::to_string(m.argAs<int>() ? *m.argAs<int>() : -1));
        });
        return o;
    };
    make("tagged", true, true);
    make("untagged", false, true);
    make("inactive", true, false);
    GameObject& off = make("offParent", false, false);
    // Tagged and active itself, so only the inactive parent can keep the message from it.
    make("childOfInactive", true, true, &off);
    GameObject& doomed = make("destroyed", true, true);
    // No frame runs after this, so the object still sits in the scene marked as destroyed, and
    // sendMessage has to skip it by that mark.
    s.destroy(doomed);
    GameObject& disabled = make("disabledComponent", true, true);
    // Here the object qualifies and only its component is switched off.
    disabled.getComponent<Recorder>()->enabled = false;

    // The result counts handlers that ran, not objects with the tag: 1 for OnBeat, and 0 for OnBar
    // although the same tagged object is still there.
    EXPECT_EQ(s.sendMessage("Beat", "OnBeat", 7), 1);
    EXPECT_EQ(got, std::vector<std::string>{"tagged:7"});
    EXPECT_EQ(s.sendMessage("Beat", "OnBar"), 0) << "no handler for that message";
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    Scene& s = engine.createEmptyScene("s");
    GameObject& parent = s.createObject("parent");
    parent.addComponent<Recorder>(&journal, "parent");
    GameObject& child = s.createObject("child", &parent);
    child.addComponent<Recorder>(&journal, "child");
    GameObject& keeper = s.createObject("keeper");
    bool sawParentDuringFrame = false;
    // The function must be set before the first update, since calling an empty std::function
    // throws.
    struct Killer : Component {
        std::function<void()> fn;
        void update() override { fn(); }
    };
    auto& killer = keeper.addComponent<Killer>();
    // Once parent is marked, find no longer returns it, so the guard makes the destroy happen a
    // single time. That matters because the reference dangles after the end of the frame.
    killer.fn = [&] {
        if (s.find("parent")) {
            s.destroy(parent);
            // Still there for the rest of the frame, but no longer found.
            sawParentDuringFrame = parent.name == "parent" && parent.destroyed() && !s.find("parent");
        }
    };
    journal.clear();
    engine.step(0.01);
    EXPECT_TRUE(sawParentDuringFrame);
    EXPECT_EQ(only(journal, ".late").size(), 0u) << "destroyed objects get no lateUpdate";
    // The parent hears onDestroy before its child, and the child needs no destroy call of its own.
    // Only the keeper is left afterwards.
    EXPECT_EQ(only(journal, ".destroy"), (std::vector<std::string>{"parent.destroy", "child.destroy"}));
    EXPECT_EQ(s.objects().size(), 1u);
    EXPECT_EQ(s.find("child"), nullptr);
}

TEST_F(EngineTest, ObjectDestroyedByAnOnDestroyHandlerStillGetsItsOwnOnDestroy) {
    Scene& s = engine.createEmptyScene("s");
    GameObject& a = s.createObject("a");
    GameObject& b = s.createObject("b");
    b.addComponent<Recorder>(&journal, "b");
    struct Chain : Component {
        GameObject* other = nullptr;
        // Runs while the scene is already flushing, so it adds to the set of destroyed objects in
        // the middle of a pass over them.
        void onDestroy() override { scene().destroy(*other); }
    };
    a.addComponent<Chain>().other = &b;
    s.destroy(a);
    // Flushing by hand instead of stepping a frame keeps the two passes apart. The first removes
    // a, whose onDestroy marks b; the second gives b its onDestroy and removes it. Were b dropped
    // in the first pass, its own hook could be missed.
    s.flushDestroyed();
    ASSERT_EQ(s.objects().size(), 1u) << "b waits for the next flush";
    EXPECT_TRUE(b.destroyed());
    s.flushDestroyed();
    EXPECT_EQ(only(journal, ".destroy"), std::vector<std::string>{"b.destroy"});
    EXPECT_TRUE(s.objects().empty());
}

TEST_F(EngineTest, InstantiateCopiesTheTemplateWithChildrenAndFreshState) {
    Scene& s = engine.createEmptyScene("s");
    GameObject& tmpl = s.createObject("floor");
    tmpl.localPosition = {2, 3};
    tmpl.localRotation = 45;
    tmpl.localScale = {2, 2};
    tmpl.addTag("Floor");
    tmpl.addComponent<Recorder>(&journal, "tmpl");
    GameObject& icon = s.createObject("icon", &tmpl);
    icon.localPosition = {1, 0};
    engine.step(0.01);  // the template has started
    journal.clear();

    GameObject& copy = s.instantiate(tmpl);
    EXPECT_NE(&copy, &tmpl);
    EXPECT_EQ(copy.name, "floor");
    EXPECT_TRUE(copy.hasTag("Floor"));
    EXPECT_EQ(copy.localPosition, (Vec2{2, 3}));
    ASSERT_NE(copy.findChild("icon"), nullptr);
    EXPECT_NE(copy.findChild("icon"), &icon);
    // Both icons should sit at x = 2 + 2 x cos 45°, about 3.41: the offset of 1 is scaled by 2,
    // turned by 45 degrees and moved by the parent's 2. The match shows that the copied child
    // hangs under a parent with the same rotation and scale.
    EXPECT_NEAR(copy.findChild("icon")->position().x, icon.position().x, 1e-5);
    ASSERT_NE(copy.getComponent<Recorder>(), nullptr);
    // The copied Recorder carries the template's name and journal, so the entries look alike and
    // only their number shows who wrote them. Two ".start" entries below would mean that the
    // template had started again.
    EXPECT_EQ(only(journal, ".awake").size(), 1u) << "the copy is awoken";
    engine.step(0.01);
    EXPECT_EQ(only(journal, ".start").size(), 1u) << "the copy starts on its own; the template does not restart";
    copy.localPosition = {9, 9};
    EXPECT_EQ(tmpl.localPosition, (Vec2{2, 3})) << "the copy is independent";
}

TEST_F(EngineTest, LoadSceneReplacesScenesAtTheNextFrameButPersistentObjectsStay) {
    engine.registerScene("menu", [&](Scene& s) { s.createObject("menuThing"); });
    engine.registerScene("level", [&](Scene& s) { s.createObject("levelThing"); });
    Scene& menu = engine.loadSceneNow("menu");
    GameObject& audio = menu.createObject("audioManager");
    audio.addComponent<Recorder>(&journal, "audio");
    // The object changes scenes but not its address: the check below finds the very same pointer
    // in the persistent scene, so references held to it stay valid across the load.
    engine.dontDestroyOnLoad(audio);
    GameObject& doomed = menu.createObject("menuOnly");
    doomed.addComponent<Recorder>(&journal, "menuOnly");
    uint64_t generation = engine.sceneGeneration();

    // This only queues the request, and the result says whether the name is registered. The switch
    // happens inside the next step, after which menu and doomed are dangling references.
    ASSERT_TRUE(engine.loadScene("level"));
    EXPECT_EQ(engine.activeScene()->name(), "menu") << "nothing changes before the next frame";
    journal.clear();
    engine.step(0.01);
    EXPECT_EQ(engine.loadedSceneNames(), std::vector<std::string>{"level"});
    EXPECT_NE(engine.activeScene()->find("levelThing"), nullptr);
    EXPECT_GT(engine.sceneGeneration(), generation);
    EXPECT_EQ(engine.persistentScene().find("audioManager"), &audio);
    // The old scene's objects get onDestroy, the persistent one doesn't. The update list below
    // also lacks menuOnly, so the switch comes before the updates of that frame.
    EXPECT_EQ(only(journal, ".destroy"), std::vector<std::string>{"menuOnly.destroy"});
    EXPECT_EQ(only(journal, ".update"), std::vector<std::string>{"audio.update"}) << "the survivor keeps running";
}

TEST_F(EngineTest, LoadSceneNowDuringAFrameRetiresTheOldSceneSafely) {
    engine.registerScene("next", [&](Scene& s) { s.createObject("fresh").addComponent<Recorder>(&journal, "fresh"); });
    Scene& old = engine.createEmptyScene("old");
    struct Switcher : Component {
        // The call comes from an object of the scene being replaced. Freeing that scene on the
        // spot would delete the component whose update is still running, so it has to live until
        // the frame ends.
        void update() override { Engine::current()->loadSceneNow("next"); }
    };
    old.createObject("switcher").addComponent<Switcher>();
    old.createObject("after").addComponent<Recorder>(&journal, "after");  // updates after the switch
    journal.clear();
    engine.step(0.01);  // ASan: nothing of the old scene is touched once freed
    // The new scene doesn't update in this frame either: "fresh" would show up here, and appears
    // only after the next step.
    EXPECT_EQ(only(journal, ".update"), std::vector<std::string>{}) << "the replaced scene stops at once";
    EXPECT_EQ(only(journal, ".late"), std::vector<std::string>{});
    EXPECT_EQ(only(journal, ".destroy"), std::vector<std::string>{"after.destroy"}) << "and is gone by the frame's end";
    EXPECT_EQ(engine.loadedSceneNames(), std::vector<std::string>{"next"});
    journal.clear();
    engine.step(0.01);
    EXPECT_EQ(only(journal, ".update"), std::vector<std::string>{"fresh.update"});
}

TEST_F(EngineTest, UnknownSceneIsAnErrorNotACrash) {
    log::Capture capture;
    // Quiet keeps the expected errors out of the test output, while the capture still counts them.
    // The setting is global, so it is switched back before the checks.
    log::setQuiet(true);
    EXPECT_FALSE(engine.loadScene("nowhere"));
    // Even a refused load returns a handle, already both failed and done, so code that polls
    // isDone doesn't wait forever. Each of the two calls logs one error.
    auto load = engine.loadSceneAsync("nowhere");
    log::setQuiet(false);
    EXPECT_TRUE(load->failed);
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(capture.count(LogLevel::Error, "nowhere"), 2);
}

TEST_F(EngineTest, BackgroundLoadBuildsOverFramesAndActivatesWhenAllowed) {
    int stepsRun = 0;
    // The builder is called once per frame until it returns true. Here it adds part0, part1 and
    // part2 and reports completion on the third call.
    engine.registerSteppedScene("big", [&](Scene& s) {
        s.createObject("part" + std::to_string(stepsRun));
        return ++stepsRun == 3;
    });
    Scene& loading = engine.createEmptyScene("loading");
    loading.createObject("spinner");
    auto load = engine.loadSceneAsync("big");
    // Holds the finished scene back: progress stops at 0.9 and isDone stays false until this is
    // set and another frame has run.
    load->allowActivation = false;

    engine.step(0.01);
    EXPECT_EQ(stepsRun, 1);
    EXPECT_FALSE(load->isDone);
    EXPECT_GT(load->progress, 0.f);
    EXPECT_EQ(engine.activeScene(), &loading) << "the loading scene stays active while building";
    engine.step(0.01);
    engine.step(0.01);
    EXPECT_EQ(stepsRun, 3);
    EXPECT_FLOAT_EQ(load->progress, 0.9f) << "built, waiting for permission";
    engine.step(0.01);
    EXPECT_EQ(stepsRun, 3) << "a built scene is not built again";
    EXPECT_FALSE(load->isDone);

    load->allowActivation = true;
    engine.step(0.01);
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.f);
    ASSERT_NE(engine.activeScene(), nullptr);
    EXPECT_EQ(engine.activeScene()->name(), "big");
    EXPECT_EQ(engine.activeScene()->objects().size(), 3u);
    // A background load adds its scene and makes it active but leaves the old one loaded, so the
    // caller has to unload the loading scene itself.
    EXPECT_EQ(engine.loadedSceneNames(), (std::vector<std::string>{"loading", "big"})) << "loaded beside";

    engine.unloadScene("loading");
    engine.step(0.01);
    EXPECT_EQ(engine.loadedSceneNames(), std::vector<std::string>{"big"});
}

TEST_F(EngineTest, FindsByNameAndTagAcrossTheActiveScene) {
    Scene& s = engine.createEmptyScene("s");
    GameObject& a = s.createObject("Planet");
    a.addTag("Planet");
    GameObject& b = s.createObject("Planet");
    b.addTag("Planet");
    b.setActive(false);
    s.createObject("Other");
    // Two objects share the name and the tag, and the single finds return the first one created.
    EXPECT_EQ(s.find("Planet"), &a);
    EXPECT_EQ(s.findWithTag("Planet"), &a);
    EXPECT_EQ(s.findAllWithTag("Planet"), (std::vector<GameObject*>{&a, &b})) << "inactive objects are found too";
    a.removeTag("Planet");
    // With the tag gone from a, the search falls through to b, even though b is inactive.
    EXPECT_EQ(s.findWithTag("Planet"), &b);
    EXPECT_EQ(s.find("Nobody"), nullptr);
}

TEST_F(EngineTest, TransformsComposeThroughParents) {
    Scene& s = engine.createEmptyScene("s");
    GameObject& parent = s.createObject("p");
    parent.localPosition = {10, 0};
    parent.localRotation = 90;
    parent.localScale = {2, 2};
    GameObject& child = s.createObject("c", &parent);
    child.localPosition = {1, 0};
    // The parent's scale applies first, then its rotation, then its position: (1, 0) becomes (2,
    // 0), then (0, 2), then (10, 2).
    EXPECT_NEAR(child.position().x, 10, 1e-5);
    EXPECT_NEAR(child.position().y, 2, 1e-5);
    EXPECT_NEAR(child.rotation(), 90, 1e-5);
    // Sets the world position, so the parent's transform is undone in reverse: (-10, 0) after the
    // move, (0, 10) after the turn, (0, 5) after the scale. The way there and back adds rounding,
    // hence the wider tolerance.
    child.setPosition({0, 0});
    EXPECT_NEAR(child.position().x, 0, 1e-4);
    EXPECT_NEAR(child.position().y, 0, 1e-4);
    // Re-parenting keeps the world position; a cycle is a programmer's error, refused
    // (and in a checked build it stops the program).
    child.setParent(nullptr);
    EXPECT_NEAR(child.position().x, 0, 1e-4);
    // Allowed, since child is a root by now. It turns the old relation round, so
    // child.setParent(&parent) would close a loop.
    parent.setParent(&child);
#if VORLO_ASSERTS
    // The threadsafe style runs the test again in a new process for each death check, instead of
    // carrying on in a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the links in this one stay as they were and the
    // checks at the end hold in both builds.
    EXPECT_DEATH(child.setParent(&parent), "cycle");
    EXPECT_DEATH(child.setParent(&child), "cycle");
#else
    child.setParent(&parent);
    child.setParent(&child);
#endif
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_EQ(parent.parent(), &child);
}
