// The settings list is data: a row added to it is listed, laid out and driven by the
// menu with no code of its own, and a list longer than the window scrolls so that the
// focused entry is always in view.
#include "pausemenu_fixture.h"

#include <algorithm>

#include "progress/PauseArrowButton.h"

#include <map>
#include <tuple>

namespace {

class PauseMenuRows : public PauseMenuTest {
protected:
    /// Adds `n` rows before the erase entry (which stays last), each counting what its
    /// arrows and a press do; they leave the list again at the end of the test.
    void addRows(int n) {
        std::vector<SettingsEntry>& list = PauseMenu::SettingsList();
        saved = list;
        names.clear();
        for (int i = 0; i < n; ++i) names.push_back("extra" + std::to_string(i));
        for (int i = 0; i < n; ++i) {
            SettingsEntry row;
            row.key = Setting(100 + i);
            row.name = names[size_t(i)].c_str();
            row.label = "pauseMenu.settings.volume";
            row.info = "pauseMenu.settings.inputOffsetInfo";
            row.value = [this, i](PauseMenu&) { return std::to_string(steps[i]); };
            row.change = [this, i](PauseMenu& m, const SettingsEntry& self, int direction) {
                steps[i] += direction;
                m.showValue(self.key, std::to_string(steps[i]));
                return true;
            };
            row.confirm = [this, i](PauseMenu&) { ++presses[i]; };
            list.insert(list.end() - 1, row);
        }
    }
    void TearDown() override {
        if (!saved.empty()) PauseMenu::SettingsList() = saved;
        PauseMenuTest::TearDown();
    }
    engine::Rect onScreen(GeneralPauseButton* e) { return e->rectTransform->screenRect(); }
    void wheel(float y) {
        SDL_Event w{};
        w.type = SDL_MOUSEWHEEL;
        w.wheel.y = int(y);
        w.wheel.preciseY = y;
        harness->host().pushScriptedEvent(w, harness->host().now() + 1e-6);
        harness->frame();
    }
    // The focused entry is shown inside the window, the entries shown never overlap,
    // and exactly the ones in view are shown.
    void expectFocusInView(const std::string& how) {
        SCOPED_TRACE(how + ", focused " + focused());
        PauseMenu& m = menu();
        GeneralPauseButton* f = m.currentButtons[size_t(m.selectedIndex)];
        ASSERT_TRUE(f->gameObject().activeInHierarchy());
        const engine::Rect r = onScreen(f);
        EXPECT_TRUE(r.y >= 0 && r.y + r.h <= 720.f) << r.y << " " << r.h;
        int shown = 0;
        float lastBottom = -1;
        for (GeneralPauseButton* e : m.currentButtons) {
            if (!e->gameObject().activeInHierarchy()) continue;
            ++shown;
            const engine::Rect s = onScreen(e);
            EXPECT_GE(s.y + 0.01f, lastBottom) << e->gameObject().name << " overlaps the entry above";
            EXPECT_LE(s.y + s.h, 720.f) << e->gameObject().name;
            lastBottom = s.y + s.h;
        }
        EXPECT_EQ(shown, m.settingsInView());
    }
    std::vector<SettingsEntry> saved;
    std::vector<std::string> names;
    std::map<int, int> steps, presses;
};

TEST_F(PauseMenuRows, TheListFitsATallWindowAndScrollsOnAWideOne) {
    for (auto [w, h, fits] : {std::tuple{720, 1000, true}, std::tuple{1280, 720, false}, std::tuple{2560, 1080, false}}) {
        useWindow(w, h);
        play("2-3");
        pause();
        openSettings();
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_EQ(menu().settingsInView() == int(menu().currentButtons.size()), fits);
        EXPECT_EQ(menu().settingsMoreBelow->activeSelf(), !fits) << "a mark says there is more below";
        EXPECT_FALSE(menu().settingsMoreAbove->activeSelf());
        if (h == 720) expectFocusInView("opened");
    }
}

TEST_F(PauseMenuRows, AnAddedRowIsListedShownAndDrivenByItsOwnActions) {
    addRows(1);
    play("2-3");
    pause();
    openSettings();
    focusEntry("extra0");
    EXPECT_EQ(value(Setting(100)), "0") << "its value as the row reads it";
    EXPECT_EQ(menu().entry(Setting(100))->label->text, KrString::Get("pauseMenu.settings.volume"));
    EXPECT_TRUE(menu().entry(Setting(100))->info->activeSelf()) << "its info panel beside it";
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    key(SDLK_LEFT);
    EXPECT_EQ(steps[0], 1);
    EXPECT_EQ(value(Setting(100)), "1");
    key(SDLK_RETURN);
    EXPECT_EQ(presses[0], 1) << "a press runs the row's confirmation";
    EXPECT_EQ(buttonNames().back(), "clearData") << "erasing stays last";
}

TEST_F(PauseMenuRows, ALongListScrollsWithTheKeysTheWheelAndThePadKeepingTheFocusInView) {
    addRows(8);
    play("2-3");
    pause();
    openSettings();
    PauseMenu& m = menu();
    const int listed = int(m.currentButtons.size());
    const std::vector<std::string> shown = buttonNames();
    ASSERT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& n) { return n.rfind("extra", 0) == 0; }), 8)
        << "every added row is listed";
    ASSERT_LT(m.settingsInView(), listed) << "more entries than the window holds";
    EXPECT_FALSE(m.settingsMoreAbove->activeSelf());
    EXPECT_TRUE(m.settingsMoreBelow->activeSelf()) << "a mark says there is more below";
    expectFocusInView("opened");

    for (int i = 1; i < listed; ++i) {
        key(SDLK_DOWN);
        expectFocusInView("down " + std::to_string(i));
    }
    EXPECT_EQ(focused(), "clearData");
    EXPECT_EQ(m.settingsScroll(), listed - m.settingsInView()) << "scrolled no further than needed";
    EXPECT_TRUE(m.settingsMoreAbove->activeSelf());
    EXPECT_FALSE(m.settingsMoreBelow->activeSelf());
    {
        // The mark above sits in a gap of its own: clear of the title and of the first
        // entry in view, inside the panel.
        auto rectOf = [](engine::GameObject& o) { return o.getComponent<engine::RectTransform>()->screenRect(); };
        const engine::Rect mark = rectOf(*m.settingsMoreAbove);
        const engine::Rect title = rectOf(*m.settingsContainer->findChild("Title"));
        const engine::Rect first = onScreen(m.currentButtons[size_t(m.settingsScroll())]);
        EXPECT_GE(mark.y, title.y + title.h + 2) << "the mark is below the title, with space";
        EXPECT_LE(mark.y + mark.h, first.y - 1) << "and above the first entry in view";
        key(SDLK_DOWN);  // round to the top
        ASSERT_EQ(m.settingsScroll(), 0);
        ASSERT_TRUE(m.settingsMoreBelow->activeSelf());
        const engine::Rect below = rectOf(*m.settingsMoreBelow);
        const engine::Rect last = onScreen(m.currentButtons[size_t(m.settingsInView() - 1)]);
        const engine::Rect panel = rectOf(*m.settingsPanel);
        EXPECT_GE(below.y, last.y + last.h + 1) << "the mark below is under the last entry in view";
        EXPECT_LE(below.y + below.h, panel.y + panel.h - 2) << "inside the panel";
        key(SDLK_UP);  // round to the bottom again
        ASSERT_EQ(focused(), "clearData");
    }
    // The panel beside the last entry stays inside the window too.
    const engine::Rect info = m.entry(Setting::ClearData)->info->getComponent<engine::RectTransform>()->screenRect();
    EXPECT_LE(info.y + info.h, 720.f);

    key(SDLK_DOWN);
    EXPECT_EQ(focused(), "volume") << "the list wraps round";
    EXPECT_EQ(m.settingsScroll(), 0);
    expectFocusInView("wrapped down");
    key(SDLK_UP);
    EXPECT_EQ(focused(), "clearData");
    expectFocusInView("wrapped up");

    for (int i = 0; i < 12; ++i) wheel(1);
    expectFocusInView("wheel away");
    const int scrolledTo = m.settingsScroll();
    EXPECT_LT(scrolledTo, listed - m.settingsInView()) << "the wheel scrolled up";
    for (int i = 0; i < 12; ++i) wheel(-1);
    expectFocusInView("wheel back");
    EXPECT_EQ(focused(), "clearData");
    for (int i = 0; i < 14; ++i) pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
    expectFocusInView("pad up");
    EXPECT_EQ(focused(), shown[size_t(listed - 1 - 14)]) << "fourteen rows above the last";
    EXPECT_LT(m.settingsScroll(), scrolledTo) << "the pad scrolled further up";

    // Closing and opening again starts at the top.
    key(SDLK_ESCAPE);
    openSettings();
    EXPECT_EQ(m.settingsScroll(), 0);
    expectFocusInView("reopened");
}

}  // namespace
