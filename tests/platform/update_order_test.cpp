// The frame loop keeps its update order across components joining and leaving (it
// merges them in rather than sorting everything each time): after any mix of adds and
// removes, in and out of a frame, the order must be that of sorting every live
// component by (updateOrder, creation).
#include "platform/engine.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

struct OrderLog {
    std::vector<int> starts, updates, lates;
};

class Probe : public Cloneable<Probe> {
public:
    Probe(OrderLog* log, int id, int order) : log_(log), id_(id), order_(order) {}
    void start() override { log_->starts.push_back(id_); }
    void update() override {
        log_->updates.push_back(id_);
        if (auto fn = std::exchange(onUpdate, nullptr)) fn();
    }
    void lateUpdate() override { log_->lates.push_back(id_); }
    int updateOrder() const override { return order_; }
    std::function<void()> onUpdate;  ///< runs once, in this component's next update

private:
    OrderLog* log_;
    int id_, order_;
};

// Only start() and lateUpdate(), and an update() from a base class: the frame loop must
// still call each of them.
class LateOnly : public Cloneable<LateOnly> {
public:
    explicit LateOnly(OrderLog* log) : log_(log) {}
    void start() override { log_->starts.push_back(-1); }
    void lateUpdate() override { log_->lates.push_back(-1); }

private:
    OrderLog* log_;
};
class InheritsUpdate : public Probe {
public:
    using Probe::Probe;
};

enum class Act {
    Add,             ///< scene, order: a new probe on its own object
    Remove,          ///< a: the a-th live probe (by creation) is destroyed before the frame
    Step,            ///< one frame, checked against the reference
    AddInUpdate,     ///< a, order: the a-th live probe adds one during its update
    RemoveInUpdate,  ///< a, b: the a-th live probe destroys the b-th during its update
    MoveToPersistent,  ///< a: the a-th live probe's object outlives scene loads
    AddAndDropInUpdate,  ///< a, order: the a-th live probe adds one and destroys it at once
};
struct Op {
    Act act;
    int a = 0, b = 0;
};
Op add(int scene, int order) { return {Act::Add, scene, order}; }
Op remove(int nth) { return {Act::Remove, nth}; }
Op step() { return {Act::Step}; }

struct OrderCase {
    const char* name;
    std::vector<Op> ops;
};

// The reference: every live probe, in creation order, and what the probes are to do
// during their next update.
struct Live {
    int id, order;
    GameObject* object;
};
struct InUpdate {
    bool adds = false;
    bool drops = false;  ///< the probe added is destroyed in the same update
    int order = 0;      ///< of the probe added
    int victim = -1;    ///< id of the probe destroyed, or -1
};

std::vector<Live> sortedByOrder(std::vector<Live> live) {
    std::stable_sort(live.begin(), live.end(), [](const Live& x, const Live& y) { return x.order < y.order; });
    return live;
}

void play(const OrderCase& c) {
    SCOPED_TRACE(c.name);
    Time::reset();
    OrderLog log;
    std::vector<Live> live;
    std::set<int> unstarted;
    std::map<int, InUpdate> inUpdate;
    int nextId = 0;
    {
        Engine engine;
        Scene* scenes[] = {&engine.persistentScene(), &engine.createEmptyScene("a"), &engine.createEmptyScene("b")};
        auto make = [&](Scene& s, int order) {
            GameObject& o = s.createObject("p");
            o.addComponent<Probe>(&log, nextId, order);
            return Live{nextId++, order, &o};
        };
        auto nth = [&](int n) { return live[size_t(n) % live.size()]; };
        auto forget = [&](int id) {
            std::erase_if(live, [&](const Live& l) { return l.id == id; });
            unstarted.erase(id);
            inUpdate.erase(id);
        };
        std::vector<Live> addedInFrame;
        for (size_t k = 0; k < c.ops.size(); ++k) {
            const Op& op = c.ops[k];
            SCOPED_TRACE("op " + std::to_string(k));
            if (op.act == Act::Add) {
                live.push_back(make(*scenes[unsigned(op.a) % 3], op.b));
                unstarted.insert(live.back().id);
            } else if (op.act == Act::Step) {
                // What the frame should do: walk the reference in order, as the probes act.
                std::vector<int> starts, updates, lates;
                std::set<int> destroyed;
                std::vector<Live> order = sortedByOrder(live);
                for (const Live& l : order)
                    if (unstarted.count(l.id)) starts.push_back(l.id);
                for (const Live& l : order) {
                    if (destroyed.count(l.id)) continue;
                    updates.push_back(l.id);
                    auto it = inUpdate.find(l.id);
                    if (it != inUpdate.end() && it->second.victim >= 0) destroyed.insert(it->second.victim);
                }
                for (const Live& l : order)
                    if (!destroyed.count(l.id)) lates.push_back(l.id);
                log = {};
                engine.step(1.0 / 60);
                EXPECT_EQ(log.starts, starts);
                EXPECT_EQ(log.updates, updates);
                EXPECT_EQ(log.lates, lates);
                for (int id : destroyed) forget(id);
                inUpdate.clear();
                unstarted.clear();
                // Those added during the frame were made after every live one.
                for (const Live& l : addedInFrame) {
                    live.push_back(l);
                    unstarted.insert(l.id);
                }
                addedInFrame.clear();
            } else if (!live.empty()) {
                Live target = nth(op.a);
                if (op.act == Act::Remove) {
                    target.object->scene().destroy(*target.object);
                    forget(target.id);
                } else if (op.act == Act::MoveToPersistent) {
                    engine.dontDestroyOnLoad(*target.object);
                } else {
                    // The probe's next update adds one, or destroys another; a later order
                    // for the same probe replaces an earlier one.
                    InUpdate what;
                    if (op.act == Act::AddInUpdate || op.act == Act::AddAndDropInUpdate) {
                        what.adds = true;
                        what.drops = op.act == Act::AddAndDropInUpdate;
                        what.order = op.b;
                    } else if (nth(op.b).id != target.id) {
                        what.victim = nth(op.b).id;
                    } else {
                        continue;
                    }
                    inUpdate[target.id] = what;
                    GameObject* victim = what.adds ? nullptr : nth(op.b).object;
                    Scene* scene = &target.object->scene();
                    target.object->getComponent<Probe>()->onUpdate = [&, what, victim, scene] {
                        if (!what.adds) return victim->scene().destroy(*victim);
                        Live made = make(*scene, what.order);
                        // Gone before the frame loop ever lists it.
                        if (what.drops) scene->destroy(*made.object);
                        else addedInFrame.push_back(made);
                    };
                }
            }
        }
    }
    Time::reset();
}

std::vector<Op> randomOps(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::vector<Op> ops;
    for (int k = 0; k < count; ++k) {
        const unsigned r = rng() % 20;
        const int order = int(rng() % 5) * 10 - 20;  // few orders: many ties
        if (r < 9) ops.push_back(add(int(rng()), order));
        else if (r < 14) ops.push_back(remove(int(rng())));
        else if (r < 15) ops.push_back({Act::AddInUpdate, int(rng()), order});
        else if (r < 16) ops.push_back({Act::RemoveInUpdate, int(rng()), int(rng())});
        else if (r < 17) ops.push_back({Act::MoveToPersistent, int(rng())});
        else if (r < 18) ops.push_back({Act::AddAndDropInUpdate, int(rng()), order});
        else ops.push_back(step());
    }
    ops.push_back(step());
    ops.push_back(step());
    return ops;
}

}  // namespace

TEST(UpdateOrder, StaysThatOfSortingEveryLiveComponent) {
    std::vector<Op> crowd;  // a thousand joining at once, then most of them leaving
    for (int k = 0; k < 1000; ++k) crowd.push_back(add(1 + k % 2, (k * 7) % 3));
    crowd.push_back(step());
    for (int k = 0; k < 800; ++k) crowd.push_back(remove(k * 13));
    crowd.push_back(add(1, 1));
    crowd.push_back(step());
    const std::vector<OrderCase> cases = {
        {"equal orders run by creation across scenes",
         {add(1, 0), add(0, 0), add(2, 0), add(1, 0), step(), add(0, 0), add(2, 0), step()}},
        {"a later add with a lower order runs first",
         {add(1, 10), add(1, 20), step(), add(2, -5), add(1, 15), add(1, 20), step(), step()}},
        {"adds and removes interleaved in one frame",
         {add(1, 0), add(1, 5), add(2, 0), add(0, 5), step(), remove(1), add(1, 5), remove(0), add(2, 0), add(1, -1),
          step(), remove(2), step()}},
        {"a component added and removed before any frame never runs",
         {add(1, 0), add(1, 0), step(), add(1, 0), remove(2), add(2, 0), step()}},
        {"everything removed, then a new one", {add(1, 0), add(2, 3), step(), remove(0), remove(0), step(), add(1, 1), step()}},
        {"added during an update: waits a frame, then takes its sorted place",
         {add(1, 0), add(1, 10), step(), {Act::AddInUpdate, 1, -5}, step(), step()}},
        {"added and destroyed during one update: never runs, never touched",
         {add(1, 0), add(2, 5), step(), {Act::AddAndDropInUpdate, 0, -1}, {Act::AddAndDropInUpdate, 1, 5}, step(), step()}},
        {"removed during an update: runs only when it came before",
         {add(1, 0), add(1, 10), add(2, 20), add(1, 30), step(), {Act::RemoveInUpdate, 1, 3}, {Act::RemoveInUpdate, 2, 0},
          step(), step()}},
        {"moved to the persistent scene keeps its place",
         {add(1, 0), add(2, 0), add(1, 0), step(), {Act::MoveToPersistent, 0}, add(1, 0), step(), remove(1), step()}},
        {"a thousand at once", crowd},
        {"random adds, removes and frames (1)", randomOps(1, 400)},
        {"random adds, removes and frames (2)", randomOps(2, 400)},
        {"random adds, removes and frames (3)", randomOps(3, 400)},
    };
    for (const OrderCase& c : cases) play(c);
}

TEST(UpdateOrder, CallsWhatEachKindOfComponentHas) {
    Time::reset();
    OrderLog log;
    {
        Engine engine;
        Scene& s = engine.createEmptyScene("s");
        GameObject& a = s.createObject("a");
        a.addComponent<LateOnly>(&log);
        a.addComponent<InheritsUpdate>(&log, 7, 0);
        // A copy made from a template calls what its original does.
        GameObject& copy = s.instantiate(a);
        a.setActive(false);  // the original waits: inactive components do not start
        engine.step(1.0 / 60);
        EXPECT_EQ(log.starts, (std::vector<int>{-1, 7}));
        EXPECT_EQ(log.updates, (std::vector<int>{7}));
        EXPECT_EQ(log.lates, (std::vector<int>{-1, 7}));
        log = {};
        a.setActive(true);
        copy.setActive(false);
        engine.step(1.0 / 60);
        EXPECT_EQ(log.starts, (std::vector<int>{-1, 7})) << "the original starts once it is active";
        EXPECT_EQ(log.updates, (std::vector<int>{7}));
        EXPECT_EQ(log.lates, (std::vector<int>{-1, 7}));
        log = {};
        copy.setActive(true);
        engine.step(1.0 / 60);
        EXPECT_TRUE(log.starts.empty()) << "each starts once";
        EXPECT_EQ(log.updates, (std::vector<int>{7, 7}));
    }
    Time::reset();
}
