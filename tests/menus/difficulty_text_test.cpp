// The difficulty text on a small fixture scene: I and O move the counted hit margin by
// 3 degrees within its range, every change is saved, logged and shown in blue; a saved
// margin outside the range is brought in with a warning.
#include "menus_fixture.h"

#include "core/HitWindow.h"
#include "menus/MenuArt.h"
#include "menus/scrDifficultyText.h"
#include "platform/render/ui_graphics.h"

namespace {

class DifficultyText : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        engine->registerScene("difficulty", [this](engine::Scene& s) {
            MenuArt::camera(s, MenuArt::kBackground);
            engine::GameObject& canvas = MenuArt::canvas(s, "Canvas");
            engine::UIText& t = MenuArt::text(canvas, "", engine::RectTransform::Anchor::Center, {0, 0}, {600, 120}, 96);
            text = &t;
            difficulty = &t.gameObject().addComponent<scrDifficultyText>();
        });
        engine->loadScene("difficulty");
        frames();
    }
    // The fallback -1 lies outside the 6 to 162 range, so it can't be mistaken for a saved margin.
    float saved() { return prefs->getFloat("difficulty", -1); }

    engine::UIText* text = nullptr;
    scrDifficultyText* difficulty = nullptr;
};

}  // namespace

TEST_F(DifficultyText, IAndOMoveTheMarginByThreeSaveItAndShowItInBlue) {
    ASSERT_EQ(text, difficulty->text) << "the object's own text";
    EXPECT_EQ(text->color.a, 0) << "invisible until the first change";
    EXPECT_EQ(saved(), -1) << "nothing saved before a change";

    engine::log::Capture log;
    pressKey(SDLK_o);
    EXPECT_EQ(GCS::HITMARGIN_COUNTED, 63);
    EXPECT_EQ(saved(), 63);
    EXPECT_EQ(text->text, "63");
    EXPECT_EQ(text->color, MenuArt::kBlue);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "Hit margin: 63"), 1);

    pressKey(SDLK_i);
    pressKey(SDLK_i);
    EXPECT_EQ(GCS::HITMARGIN_COUNTED, 57);
    EXPECT_EQ(saved(), 57);
    EXPECT_EQ(text->text, "57");
    // The render callback copies a picture only while capture_ is set, and save() writes that
    // copy, so one frame has to run in between.
    capture_ = true;
    frames();
    capture_ = false;
    save("difficulty_text");
    // Other keys leave it alone.
    pressKey(SDLK_p);
    EXPECT_EQ(GCS::HITMARGIN_COUNTED, 57);
}

TEST_F(DifficultyText, TheMarginStaysBetweenSixAndTheAcceptanceCap) {
    const struct {
        float start;
        SDL_Keycode key;
        int presses;
        float after;
    } cases[] = {
        {12, SDLK_i, 1, 9}, {9, SDLK_i, 1, 6}, {9, SDLK_i, 3, 6}, {7, SDLK_i, 1, 6},
        {156, SDLK_o, 1, 159}, {159, SDLK_o, 2, 162}, {161, SDLK_o, 1, 162},
    };
    for (const auto& c : cases) {
        GCS::HITMARGIN_COUNTED = c.start;
        for (int k = 0; k < c.presses; ++k) pressKey(c.key);
        EXPECT_EQ(GCS::HITMARGIN_COUNTED, c.after) << c.start << " after " << c.presses;
        EXPECT_EQ(saved(), c.after) << c.start;
        EXPECT_EQ(text->text, fmt::format("{}", c.after)) << "a press at a limit shows the limit";
    }
    EXPECT_EQ(HitWindow::kMaxCountedDegrees, HitWindow::kMaxAcceptDegrees) << "one cap for both";
}

TEST_F(DifficultyText, ASavedMarginOutsideTheRangeIsBroughtInWithAWarning) {
    const struct {
        float stored;
        float read;
        bool warned;
    } cases[] = {{60, 60, false}, {6, 6, false}, {162, 162, false}, {500, 162, true}, {163, 162, true},
                 {5, 6, true},    {-40, 6, true}};
    for (const auto& c : cases) {
        prefs->setFloat("difficulty", c.stored);
        // A new capture for each row keeps an earlier row's warning out of this count.
        engine::log::Capture log;
        EXPECT_EQ(Persistence::GetDifficulty(), c.read) << c.stored;
        EXPECT_EQ(log.count(engine::LogLevel::Warning, "hit margin"), c.warned ? 1 : 0) << c.stored;
    }
}
