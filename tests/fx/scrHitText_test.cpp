// Judgment texts: the pool per judgment, the text and colour of each judgment, the
// half-second hold and fade, a newer judgment hurrying the last out, the tilt by the
// press's error, freeing after a second, and showing texts without allocating.
#include "fx_fixture.h"

#include "alloc_counter.h"
#include "fx/scrCamera.h"
#include "fx/scrHitText.h"
#include "platform/ease.h"
#include "platform/render/text_mesh.h"
#include "platform/scene.h"

#include "text/KrString.h"

#include <set>
#include <string>

namespace {

constexpr HitMargin kAll[] = {HitMargin::TooEarly,  HitMargin::VeryEarly, HitMargin::EarlyPerfect, HitMargin::Perfect,
                              HitMargin::LatePerfect, HitMargin::VeryLate, HitMargin::TooLate};

class HitTextTest : public FxFixture {
protected:
    HitTextTest() {
        pool = &scene->createObject("HitTexts").addComponent<scrHitTextPool>();
        frame();
    }
    scrHitText& shownLast(HitMargin m) {
        scrHitText* last = nullptr;
        for (scrHitText* t : pool->texts(m))
            if (!t->dead) last = t;
        EXPECT_NE(last, nullptr);
        return *last;
    }
    scrHitTextPool* pool = nullptr;
};

}  // namespace

TEST_F(HitTextTest, EachJudgmentHasTwentyTextsAndATwentyFirstIsDroppedUntilOneIsFree) {
    for (HitMargin m : kAll) EXPECT_EQ(pool->texts(m).size(), size_t(scrHitTextPool::PerJudgment));
    for (int i = 0; i < scrHitTextPool::PerJudgment; ++i) EXPECT_TRUE(pool->Show(HitMargin::Perfect, {0, 1}, 0));
    EXPECT_FALSE(pool->Show(HitMargin::Perfect, {0, 1}, 0)) << "all twenty Perfect texts are in use";
    EXPECT_TRUE(pool->Show(HitMargin::TooLate, {0, 1}, 0)) << "other judgments have their own texts";
    run(1.05);
    EXPECT_EQ(pool->inUse(), 0) << "every text is free a second after it appeared";
    EXPECT_TRUE(pool->Show(HitMargin::Perfect, {0, 1}, 0));
}

TEST_F(HitTextTest, EachJudgmentShowsItsOwnLocalizedTextAndColour) {
    ColourSchemeHitMargin& colours = KrConstants::data().hitMarginColours;
    colours = {engine::Color::hex(0x010000), engine::Color::hex(0x020000), engine::Color::hex(0x030000),
               engine::Color::hex(0x040000), engine::Color::hex(0x050000), engine::Color::hex(0x060000),
               engine::Color::hex(0x070000)};
    std::set<std::string> seen;
    for (HitMargin m : kAll) {
        auto& text = scene->createObject("t").addComponent<scrHitText>();
        text.Init(m);
        int i = int(m);
        EXPECT_EQ(text.text->text, KrString::Get("HitMargin." + std::string(HitMarginName(m)))) << HitMarginName(m);
        EXPECT_EQ(text.text->text.find("missing key"), std::string::npos);
        seen.insert(text.text->text);
        EXPECT_EQ(text.text->color.r8(), i + 1) << HitMarginName(m) << " takes its own colour";
        EXPECT_TRUE(text.dead) << "prepared texts are free";
        EXPECT_FALSE(text.canvas->activeSelf()) << "and hidden";
    }
    EXPECT_EQ(seen.size(), 7u) << "seven different texts";
}

TEST_F(HitTextTest, ATextHoldsHalfASecondThenFadesAndIsFreedAfterOne) {
    pool->Show(HitMargin::VeryLate, {2, 3}, 0);
    scrHitText& t = shownLast(HitMargin::VeryLate);
    EXPECT_TRUE(t.canvas->activeSelf());
    EXPECT_NEAR((t.canvas->position() - engine::Vec2{2, 3}).length(), 0, 1e-5f) << "shown at the given place";
    run(0.45);
    EXPECT_FLOAT_EQ(t.text->color.a, 1) << "fully opaque for half a second";
    run(0.25);
    float expected = 1 - engine::evaluate(engine::Ease::OutQuad, (0.7f - 0.5f) / 1.f);
    EXPECT_NEAR(t.text->color.a, expected, 0.02f) << "fading out-quadratically over a second";
    run(0.35);
    EXPECT_TRUE(t.dead);
    EXPECT_FALSE(t.canvas->activeSelf());
}

// Presses in quick succession: each new judgment hurries the one before out of sight
// (it stood over the new one, both still opaque, and neither could be read).
TEST_F(HitTextTest, ANewerJudgmentHurriesTheOneStillShowingOutOfSight) {
    pool->Show(HitMargin::LatePerfect, {0, 1}, 0.2f);
    scrHitText& late = shownLast(HitMargin::LatePerfect);
    run(0.3);
    EXPECT_FLOAT_EQ(late.text->color.a, 1);
    pool->Show(HitMargin::EarlyPerfect, {1.5f, 1}, -0.2f);
    scrHitText& early = shownLast(HitMargin::EarlyPerfect);
    run(0.06);
    EXPECT_GT(late.text->color.a, 0.2f) << "it fades rather than vanishing";
    EXPECT_LT(late.text->color.a, 0.8f);
    run(0.1);
    EXPECT_TRUE(late.dead) << "gone, and free again";
    EXPECT_FALSE(late.canvas->activeSelf());
    EXPECT_FLOAT_EQ(early.text->color.a, 1) << "the newest one is the one to read";
    run(0.4);
    EXPECT_FALSE(early.dead) << "and it keeps its own half second and fade";
    // A text waiting for the visual offset stays unseen, and the one before stays in
    // sight until the newer one appears.
    scrHitText& next = *pool->texts(HitMargin::Perfect).front();
    next.Show({3, 1}, 0, 0.2f);
    early.Supersede(0.2f);
    run(0.15);
    EXPECT_GT(early.text->color.a, 0.3f) << "still shown while the newer text waits";
    run(0.2);
    EXPECT_TRUE(early.dead);
    EXPECT_FLOAT_EQ(next.text->color.a, 1);
}

TEST_F(HitTextTest, AnEarlyOrLateTextTiltsByItsErrorFromTheCameraTurnButAPerfectStandsStraight) {
    auto& camObj = scene->createObject("Camera");
    camObj.addComponent<scrCamera>();
    camObj.localRotation = 25;
    const float error = 0.5f;  // radians between the ideal and the pressed angle
    pool->Show(HitMargin::VeryEarly, {0, 1}, error);
    scrHitText& early = shownLast(HitMargin::VeryEarly);
    EXPECT_FLOAT_EQ(early.text->gameObject().localRotation, 25) << "turned to the camera at first";
    run(0.5);
    float part = engine::evaluate(engine::Ease::OutQuad, 0.5f / scrHitText::TiltDuration);
    EXPECT_NEAR(early.text->gameObject().localRotation, 25 + error * 20 * part, 0.1f);
    const float turnNow = camObj.rotation();  // the camera eases its turn back meanwhile
    pool->Show(HitMargin::Perfect, {0, 1}, error);
    scrHitText& perfect = shownLast(HitMargin::Perfect);
    run(0.5);
    EXPECT_FLOAT_EQ(perfect.text->gameObject().localRotation, turnNow) << "Perfect never tilts";
    const float turnThen = camObj.rotation();
    pool->Show(HitMargin::VeryEarly, {0, 1}, -error);
    run(0.5);
    EXPECT_NEAR(shownLast(HitMargin::VeryEarly).text->gameObject().localRotation, turnThen - error * 20 * part, 0.1f)
        << "the other sign tilts the other way";
}

TEST_F(HitTextTest, ShowingAndAnimatingTextsDoesNotAllocate) {
    // Warm up: the first frames may settle the engine's own lists.
    pool->Show(HitMargin::Perfect, {0, 1}, 0);
    run(1.1);
    // What the frame loop itself allocates, measured over frames without texts…
    uint64_t quiet = 0;
    {
        AllocCounter count;
        for (int i = 0; i < 200; ++i) frame();
        quiet = count.allocations();
    }
    // … is all that frames with a press and a text each may allocate.
    AllocCounter count;
    for (int press = 0; press < 200; ++press) {
        EXPECT_TRUE(pool->Show(HitMargin(press % 7), {float(press), 1}, 0.3f));
        frame();
    }
    EXPECT_EQ(count.allocations(), quiet) << "showing and animating texts allocates nothing";
}
