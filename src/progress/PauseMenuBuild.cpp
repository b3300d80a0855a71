// The pause menu's object tree: an overlay canvas, the backdrop, the row of main
// buttons with their icons (shapes made here), and the settings column with its info
// panels. Canvas units follow a 512 × 288 reference screen.
#include "progress/PauseMenu.h"

#include "base/GameConstants.h"
#include "core/scrController.h"
#include "fx/DrawOrder.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "progress/PauseArrowButton.h"
#include "progress/PauseButton.h"
#include "progress/PauseMenuBackdrop.h"
#include "text/KrString.h"

#include <cmath>

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::UIImage;
using engine::UIText;
using engine::Vec2;

namespace {

// Besides scaling the canvas, this sets the shape limit in UpdateScreenLayout: a window wider than
// 512 / 288 (about 1.78) is fitted by height alone.
constexpr Vec2 kReference{512, 288};
constexpr float kEntryWidth = 236;
constexpr float kColumnX = -78;  // the column stands left of centre, the info panel right
// Both positions count from the centre line. The entries span -196 to 40 and their panel reaches
// 51, while an info panel spans 83 to 233 of the 256 units to the reference edge, so widening
// either one eats into a gap of 32.
constexpr float kInfoX = 158;
constexpr float kInfoWidth = 150;

// Callers that need another pivot set it on the returned object afterwards.
GameObject& child(GameObject& parent, const char* name, RectTransform::Anchor anchor, Vec2 pos, Vec2 size) {
    GameObject& o = parent.scene().createObject(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.setAnchor(anchor);
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

// Fills the parent less `inset` on each side, so the object follows when the parent is resized, as
// the back button is in Build.
GameObject& stretched(GameObject& parent, const char* name, float inset = 0) {
    GameObject& o = parent.scene().createObject(name, &parent);
    o.addComponent<RectTransform>().stretch(inset, inset, inset, inset);
    return o;
}

// Raycasts are off so that a label never takes the pointer from the button under it. Wrapping is
// off too, and callers with longer texts turn it on after this call.
UIText& text(GameObject& o, const std::string& s, float size, engine::TextAnchor align, Color colour, bool bold = false) {
    auto& t = o.addComponent<UIText>(s);
    t.fontSize = size;
    t.alignment = align;
    t.color = colour;
    t.bold = bold;
    t.wrap = false;
    t.raycastTarget = false;
    KrString::SetLocalizedFont(t);
    return t;
}

// With a clear colour and an outline width this draws just a border. The buttons use that for
// their frame and put the fill in a second, inset box, so that each has a colour of its own.
UIImage& box(GameObject& o, Color colour, float radius, float outline = 0, Color outlineColour = Color::clear()) {
    auto& img = o.addComponent<UIImage>();
    img.color = colour;
    img.cornerRadius = radius;
    img.outlineWidth = outline;
    img.outlineColor = outlineColour;
    return img;
}

// --- Icons: shapes about the centre, in canvas units

std::vector<Vec2> ccw(std::vector<Vec2> pts) {
    // Sums the cross products of neighbouring corners, which gives twice the signed area: positive
    // when the points run counter-clockwise with y upwards. Only the sign is used, so the sum is
    // never halved.
    float area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec2& a = pts[i];
        // The modulo pairs the last corner with the first and so closes the outline.
        const Vec2& b = pts[(i + 1) % pts.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // For (-1,-8), (-1,8), (9,0) the sum is -16 - 72 - 72 = -160, so the points are reversed. A
    // list with zero area stays as it is.
    if (area < 0) std::reverse(pts.begin(), pts.end());
    return pts;
}

// The rect is a nominal 1 × 1 for each part; the drawn extent comes from the shape's own
// coordinates. `rotation` is in degrees. Raycasts are off so that the pointer meets the button and
// not a piece of its icon.
UIImage& part(GameObject& icon, engine::Shape shape, Vec2 at = {}, float rotation = 0) {
    GameObject& o = child(icon, "Part", RectTransform::Anchor::Center, at, {1, 1});
    o.localRotation = rotation;
    auto& img = o.addComponent<UIImage>();
    img.shape = std::move(shape);
    img.raycastTarget = false;
    return img;
}

// The corners may come in either direction since ccw orders them, which lets a mirrored icon be
// written by negating x.
engine::Shape triangle(Vec2 a, Vec2 b, Vec2 c) { return engine::PolygonShape{ccw({a, b, c})}; }

// `kind` is compared as text, and for the main buttons it is the object's name. Renaming such a
// button without changing its branch here gives it the chat bubble of the last branch, with no
// error. The parts are returned so that the button can keep them in `icon`.
std::vector<UIImage*> drawIcon(GameObject& icon, const std::string& kind) {
    std::vector<UIImage*> parts;
    auto add = [&](engine::Shape s, Vec2 at = {}, float rot = 0) { parts.push_back(&part(icon, std::move(s), at, rot)); };
    if (kind == "Continue") {
        add(triangle({-6, -9}, {10, 0}, {-6, 9}));
    } else if (kind == "Previous") {
        add(triangle({1, -8}, {1, 8}, {-9, 0}));
        // The first triangle spans x from -9 to 1 and this one from 0 to 10, so they overlap by
        // one unit and leave no seam.
        add(triangle({10, -8}, {10, 8}, {0, 0}));
    } else if (kind == "Next") {
        add(triangle({-1, -8}, {-1, 8}, {9, 0}));
        add(triangle({-10, -8}, {-10, 8}, {0, 0}));
    } else if (kind == "Settings") {
        add(engine::RingShape{5.2f, 3.6f});
        for (int i = 0; i < 8; ++i) {
            // Eight teeth, 45 degrees apart, each centred 7.8 units out and turned by its own
            // angle so that it points outwards: tooth 2 has a = 90 and sits at (0, 7.8).
            float a = float(i) * 45.f;
            Vec2 at{std::cos(a * engine::kDeg2Rad) * 7.8f, std::sin(a * engine::kDeg2Rad) * 7.8f};
            add(engine::RoundedRectShape{{4.2f, 4.4f}, 0.8f}, at, a);
        }
    } else if (kind == "Calibration") {
        add(engine::RingShape{8, 2});
        add(engine::CircleShape{2.6f});
        add(engine::RoundedRectShape{{2, 5}, 0.6f}, {0, 10.5f});
        add(engine::RoundedRectShape{{2, 5}, 0.6f}, {0, -10.5f});
        // The side marks swap width and height instead of being rotated.
        add(engine::RoundedRectShape{{5, 2}, 0.6f}, {10.5f, 0});
        add(engine::RoundedRectShape{{5, 2}, 0.6f}, {-10.5f, 0});
    } else if (kind == "Quit") {
        add(engine::LineShape{{{3, -9}, {-8, -9}, {-8, 9}, {3, 9}}, 2.4f, false, true});
        // The shaft runs to x = 7 and the head begins at 5, so the two join without a gap.
        add(engine::LineShape{{{-3, 0}, {7, 0}}, 2.4f, false, true});
        add(triangle({5, -5}, {11, 0}, {5, 5}));
    } else if (kind == "Levels") {
        // The remainder picks the column and i < 2 the row: 0 is top left, 1 top right, 2 bottom
        // left, 3 bottom right.
        for (int i = 0; i < 4; ++i)
            add(engine::RoundedRectShape{{7, 7}, 1.4f}, {i % 2 ? 4.8f : -4.8f, i < 2 ? 4.8f : -4.8f});
    } else if (kind == "Editor") {
        // A pencil.
        add(engine::RoundedRectShape{{5, 15}, 1.0f}, {1.2f, 1.8f}, -45);
        // The tip is not rotated; its corners are already given for a body turned by -45 degrees,
        // whose lower end lies near (-4.1, -3.5). Changing the body's angle or length means
        // working these points out again.
        add(triangle({-5.6f, -2.6f}, {-2.2f, -6.0f}, {-7.6f, -7.6f}));
    } else if (kind == "Back") {
        add(engine::LineShape{{{-4, 0}, {7, 0}}, 2.2f, false, true});
        add(triangle({-1, -5}, {-8, 0}, {-1, 5}));
    } else {  // a chat bubble for the chat-group buttons
        add(engine::RoundedRectShape{{16, 11}, 3.5f}, {0, 1.5f});
        // The tail starts at y = -3, inside the body, which reaches down to -4, so the two read as
        // one outline.
        add(triangle({-5, -3}, {-1, -3}, {-6, -8}));
    }
    return parts;
}

// Builds one button of the row. `name` is both the object's name and the icon's kind. Each button
// is created at the row's left edge with a zero position, so they lie on top of each other until
// they are spaced out.
PauseButton& mainButton(GameObject& row, const char* name, PauseButton::Action action, const std::string& key,
                        const PauseMenuLook& look) {
    GameObject& o = child(row, name, RectTransform::Anchor::Left, {}, {PauseMenu::kButtonSize, PauseMenu::kButtonSize});
    auto* rt = o.getComponent<RectTransform>();
    // With the pivot on the left edge, the button's x is where it begins, not its middle.
    rt->pivot = {0, 0.5f};
    auto& b = o.addComponent<PauseButton>();
    b.button = &o;
    b.rectTransform = rt;
    b.krString = key;
    b.action = action;

    GameObject& frame = child(o, "Rectangle", RectTransform::Anchor::Center, {}, {PauseMenu::kButtonSize, PauseMenu::kButtonSize});
    b.rectangleRT = frame.getComponent<RectTransform>();
    b.rectangle = &box(frame, Color::clear(), 11, 1.6f, look.unselectedBorderColor);
    // The inset is larger than the border's 1.6 and the radius smaller than its 11, so the corners
    // of fill and border run nearly parallel.
    b.fill = &box(stretched(frame, "Fill", 2.4f), look.unselectedFillColor, 8.8f);
    b.fill->raycastTarget = false;
    GameObject& icon = child(frame, "Icon", RectTransform::Anchor::Center, {}, {28, 28});
    b.icon = drawIcon(icon, name);

    // Two short lines at most, so neighbours' labels never touch.
    GameObject& label = child(o, "Label", RectTransform::Anchor::Center, {0, PauseButton::kLabelY}, {PauseMenu::kButtonStep - 3, 22});
    b.label = &text(label, KrString::Get(key), 8.5f, engine::TextAnchor::MiddleCenter, look.unselectedLabelColor, true);
    // This has to follow text(), which turns wrapping off.
    b.label->wrap = true;
    // Scaled rather than set, so it stays in proportion to the spacing the label has after its
    // font was chosen.
    b.label->lineSpacing *= 0.9f;
    // Called last, when border, fill, icon and label are all in place for the unfocused look.
    b.SetFocus(false);
    return b;
}

// The name and the icon's kind are separate here, so both chat-group buttons can share one icon.
// `action` is not set, and with an empty `key` neither are `krString` and `label`.
PauseButton& smallButton(GameObject& parent, const char* name, const char* kind, RectTransform::Anchor anchor, Vec2 pos,
                         const std::string& key, const PauseMenuLook& look) {
    GameObject& o = child(parent, name, anchor, pos, {26, 26});
    auto& b = o.addComponent<PauseButton>();
    b.button = &o;
    b.rectTransform = o.getComponent<RectTransform>();
    GameObject& frame = stretched(o, "Rectangle");
    b.rectangleRT = frame.getComponent<RectTransform>();
    b.rectangle = &box(frame, Color::clear(), 7, 1.2f, look.unselectedBorderColor);
    b.fill = &box(stretched(frame, "Fill", 1.8f), look.unselectedFillColor, 5.5f);
    GameObject& icon = child(frame, "Icon", RectTransform::Anchor::Center, {}, {20, 20});
    // The icons are drawn for the main buttons, so they are scaled down here: the back arrow's 15
    // units become 10.5.
    icon.localScale = {0.7f, 0.7f};
    b.icon = drawIcon(icon, kind);
    if (!key.empty()) {
        b.krString = key;
        GameObject& label = child(o, "Label", RectTransform::Anchor::Right, {4, 0}, {90, 12});
        // Moves the label outside: it begins 4 units past the button's right edge and runs on from
        // there. With a centred pivot its 90 units would lie across the button.
        label.getComponent<RectTransform>()->pivot = {0, 0.5f};
        b.label = &text(label, KrString::Get(key), 8, engine::TextAnchor::MiddleLeft, look.unselectedLabelColor);
    }
    b.SetFocus(false);
    return b;
}

// Returns the touch area, which at 16 × 17 is larger than the 7 × 9 image inside it and so easier
// to hit. Switching the returned object on or off takes the image with it.
GameObject& arrow(GameObject& entry, const char* name, float x, bool right, const PauseMenuLook& look) {
    GameObject& hit = child(entry, name, RectTransform::Anchor::Center, {x, 0}, {16, 17});
    GameObject& image = child(hit, "Image", RectTransform::Anchor::Center, {}, {7, 9});
    auto& img = image.addComponent<UIImage>();
    img.shape = right ? triangle({-3, -4.5f}, {4, 0}, {-3, 4.5f}) : triangle({3, -4.5f}, {-4, 0}, {3, 4.5f});
    img.color = look.selectedFillColor;
    img.raycastTarget = false;
    hit.setActive(false);
    return hit;
}

// Each entry is created at the top of the column with the desktop height; its place in the column
// is not decided here. The value stays empty until showValue or refreshValue writes it.
PauseArrowButton& settingsEntry(GameObject& parent, PauseMenu& menu, const SettingsEntry& row) {
    const PauseMenuLook& look = menu.look;
    GameObject& o = child(parent, row.name, RectTransform::Anchor::Top, {0, 0}, {kEntryWidth, PauseMenu::settings_desktop_height});
    auto& e = o.addComponent<PauseArrowButton>();
    e.rectTransform = o.getComponent<RectTransform>();
    // An entry has no separate frame rect as a main button does: here the rect is the entry's own,
    // so changing one changes the other.
    e.rectangleRT = e.rectTransform;
    e.pauseMenu = &menu;
    // This points into the list's vector, so growing that vector later could move the rows and
    // leave the pointer dangling.
    e.setting = &row;
    e.arrows = row.arrows;
    e.excludePlatforms = row.hiddenOn;
    GameObject& frame = stretched(o, "Rectangle");
    e.rectangle = &box(frame, Color::clear(), 5, 1, look.unselectedBorderColor);
    e.fill = &box(stretched(frame, "Fill", 1), look.unselectedFillColor, 4);

    GameObject& label = child(o, "Label", RectTransform::Anchor::Left, {9, 0}, {130, 15});
    label.getComponent<RectTransform>()->pivot = {0, 0.5f};
    e.label = &text(label, KrString::Get(row.label), 9, engine::TextAnchor::MiddleLeft,
                    look.unselectedLabelColor);
    // From the entry's centre this is 118 - 46 = 72. The arrows at 34 and 110 are 16 wide, so the
    // right one ends exactly at the entry's edge, 118, and the left one begins at 26, 5 units
    // after the label's room ends at 21.
    const float valueX = kEntryWidth / 2 - 46;
    GameObject& value = child(o, "Value", RectTransform::Anchor::Center, {valueX, 0}, {66, 15});
    e.valueLabel = &text(value, "", 9, engine::TextAnchor::MiddleCenter, look.unselectedLabelColor, true);
    e.leftArrow = &arrow(o, "LeftArrow", valueX - 38, false, look);
    e.rightArrow = &arrow(o, "RightArrow", valueX + 38, true, look);
    e.SetFocus(false);
    return e;
}

// A small triangle over (up) or under the column, hidden until the list scrolls.
GameObject& scrollMark(GameObject& parent, const char* name, bool up, const PauseMenuLook& look) {
    GameObject& o = child(parent, name, RectTransform::Anchor::Top, {kColumnX, 0}, {12, PauseMenu::kScrollMarkHeight});
    auto& img = o.addComponent<UIImage>();
    img.shape = up ? triangle({-5, -2.5f}, {0, 2.5f}, {5, -2.5f}) : triangle({-5, 2.5f}, {5, 2.5f}, {0, -2.5f});
    img.color = look.unselectedLabelColor;
    img.raycastTarget = false;
    o.setActive(false);
    return o;
}

GameObject& infoPanel(GameObject& parent, const std::string& name, const std::string& message, const PauseMenuLook& look,
                      UIText** textOut = nullptr) {
    GameObject& o = child(parent, name.c_str(), RectTransform::Anchor::Top, {kInfoX, -38}, {kInfoWidth, 64});
    // Hung from its top edge, so a change of height moves the bottom and leaves the top where it
    // is.
    o.getComponent<RectTransform>()->pivot = {0.5f, 1};
    box(o, look.panelColor, 6, 1, look.unselectedBorderColor);
    GameObject& t = stretched(o, "Text", 7);
    UIText& ui = text(t, message, 8, engine::TextAnchor::UpperLeft, look.infoColor);
    ui.wrap = true;
    ui.lineSpacing *= 1.1f;
    // Handed out so that an entry can rewrite its message later; callers with a fixed text may
    // leave it null.
    if (textOut) *textOut = &ui;
    o.setActive(false);
    return o;
}

}  // namespace

// Creates the whole tree once and leaves it hidden. Children are created from back to front, and
// the menu's fields are filled along the way, since the layout call at the end reads some of them.
PauseMenu& PauseMenu::Build(engine::Scene& scene) {
    GameObject& canvasObj = scene.createObject("PauseMenuCanvas");
    auto& canvas = canvasObj.addComponent<engine::Canvas>();
    canvas.referenceResolution = kReference;
    canvas.matchWidthOrHeight = 0.5f;
    canvas.sortOrder = CanvasOrder::PauseMenu;  // over the interface and every flash

    GameObject& root = stretched(canvasObj, kObjectName);
    // This sits on the canvas object and not on `root`, which is switched off below, so the
    // capture component stays active while the menu is hidden.
    auto& shot = canvasObj.addComponent<TakeScreenshot>();
    auto& menu = root.addComponent<PauseMenu>();
    shot.menu = &menu;
    const PauseMenuLook& look = menu.look;

    // The position in the array is the value it stands for, so off must stay at 0 and on at 1. The
    // same goes for low and high.
    menu.windowOptions = {KrString::Get("pauseMenu.settings.off"), KrString::Get("pauseMenu.settings.on")};
    menu.qualityOptions = {KrString::Get("pauseMenu.settings.quality.low"), KrString::Get("pauseMenu.settings.quality.high")};

    // The still of the game, darkened so the menu reads over any level.
    // Black behind it, for the bars beside the world on a window of another shape.
    box(stretched(root, "Underlay"), Color::black(), 0);
    // A plain tinted box until a still exists. TakeScreenshot::showMenu then sets the texture and
    // turns the colour to white, so the picture itself is not tinted.
    menu.background = &box(stretched(root, "Backdrop"), look.backdropTint, 0);
    // Lies over the still and darkens it, also after the backdrop's own colour has become white.
    box(stretched(root, "Tint"), look.backdropTint, 0);

    // --- Main list
    GameObject& main = stretched(root, "Main");
    menu.mainContainer = &main;
    GameObject& title = child(main, "Title", RectTransform::Anchor::Center, {0, 74}, {300, 30});
    text(title, KrString::Get("pauseMenu.paused"), 22, engine::TextAnchor::MiddleCenter, look.titleColor, true);
    if (scrController* c = scrController::instance()) {
        // Outside the game world the map's title is shown; in a level its caption, or the level's
        // name when the caption is empty. Without a controller there is no such line at all.
        std::string caption = !c->gameworld ? KrString::Get("worldMap.title") : c->caption.empty() ? c->levelName : c->caption;
        GameObject& sub = child(main, "Caption", RectTransform::Anchor::Center, {0, 52}, {300, 14});
        text(sub, caption, 9, engine::TextAnchor::MiddleCenter, look.unselectedLabelColor);
    }
    GameObject& row = child(main, "Buttons", RectTransform::Anchor::Center, {0, 4}, {kButtonSize, kButtonSize});
    menu.buttonsContainer = &row;
    const bool speedTrial = GCS::speedTrialMode;
    menu.continueButton = &mainButton(row, "Continue", PauseButton::Action::Continue, "pauseMenu.continue", look);
    // In a speed trial this button and the next one keep their actions and icons and change just
    // their labels. The mode is read here, so it must be set before the menu is built.
    menu.previousButton = &mainButton(row, "Previous", PauseButton::Action::Previous, speedTrial ? "pauseMenu.slower" : "pauseMenu.previous", look);
    menu.nextButton = &mainButton(row, "Next", PauseButton::Action::Next, speedTrial ? "pauseMenu.faster" : "pauseMenu.next", look);
    menu.settingsButton = &mainButton(row, "Settings", PauseButton::Action::Settings, "pauseMenu.settings", look);
    menu.calibrationButton = &mainButton(row, "Calibration", PauseButton::Action::Calibration, "pauseMenu.calibration", look);
    // Quitting the world map (a play scene outside the game world) leaves the game.
    const scrController* ctrl = scrController::instance();
    // False without a controller, which gives the ordinary quit label. The action is Quit in both
    // cases.
    const bool onMap = ctrl && !ctrl->gameworld;
    menu.quitButton = &mainButton(row, "Quit", PauseButton::Action::Quit, onMap ? "pauseMenu.quitGame" : "pauseMenu.quit", look);
    // This button and the editor's are built in every scene, not just on the map, so their fields
    // are set once Build returns.
    menu.levelsButton = &mainButton(row, "Levels", PauseButton::Action::Levels, "pauseMenu.levels", look);
    menu.editorButton = &mainButton(row, "Editor", PauseButton::Action::Editor, "pauseMenu.editor", look);
    GameObject& hint = child(main, "Hint", RectTransform::Anchor::Bottom, {0, 18}, {480, 12});
    text(hint, KrString::Get("pauseMenu.hint"), 8, engine::TextAnchor::MiddleCenter, look.unselectedLabelColor);
    menu.discordButton = &smallButton(main, "Discord", "Chat", RectTransform::Anchor::TopLeft, {24, -24},
                                      "pauseMenu.discord", look);
    // Takes the same place as the button above, so the two would cover each other if both showed;
    // UpdateChatButtons chooses by language.
    menu.qqButton = &smallButton(main, "QQ", "Chat", RectTransform::Anchor::TopLeft, {24, -24}, "pauseMenu.qq", look);

    // --- Settings list
    GameObject& settings = stretched(root, "SettingsMenu");
    menu.settingsContainer = &settings;
    // From 4 units below the top to a little below the last entry (ToggleSettingsMenu).
    GameObject& panel = child(settings, "Panel", RectTransform::Anchor::Top, {kColumnX, -4}, {kEntryWidth + 22, 280});
    menu.settingsPanel = &panel;
    box(panel, look.panelColor, 8, 1, look.unselectedBorderColor);
    GameObject& heading = child(settings, "Title", RectTransform::Anchor::Top, {kColumnX + 8, -15}, {200, 18});
    text(heading, KrString::Get("pauseMenu.settings"), 13, engine::TextAnchor::MiddleCenter, look.titleColor, true);
    menu.backButton = &smallButton(settings, "Back", "Back", RectTransform::Anchor::Top,
                                   {kColumnX - kEntryWidth / 2 + 10, -15}, "", look);
    // At x = -186 a width of 20 puts the left edge at -196, in line with the entries, and ends 6
    // units before the heading's box. The frame inside is stretched and shrinks along.
    menu.backButton->rectTransform->sizeDelta = {20, 20};

    // Holds nothing but entries, as users of `settingsParent` expect; the scroll marks and info
    // panels go under `settings` instead.
    GameObject& entries = child(settings, "Entries", RectTransform::Anchor::StretchVertical, {kColumnX, 0}, {kEntryWidth, 0});
    menu.settingsParent = &entries;
    // `row` must stay a reference: the entry keeps its address, and a copy would be gone after
    // each pass.
    for (const SettingsEntry& row : SettingsList()) menu.settingsButtons.push_back(&settingsEntry(entries, menu, row));
    // The marks of a column scrolled off at the top or the bottom.
    menu.settingsMoreAbove = &scrollMark(settings, "MoreAbove", true, look);
    menu.settingsMoreBelow = &scrollMark(settings, "MoreBelow", false, look);

    // The info panels, beside the column (PauseMenu::showInfoFor places them).
    for (PauseArrowButton* e : menu.settingsButtons) {
        const SettingsEntry& row = *e->setting;
        if (!row.info) continue;
        e->info = &infoPanel(settings, std::string(row.name) + "Info", KrString::Get(row.info), look, &e->infoText);
        if (row.infoWarning) {
            // A child of the info panel placed below its bottom edge, so it shows and hides with
            // the panel.
            GameObject& warn = child(*e->info, "Warning", RectTransform::Anchor::Bottom, {0, -14}, {kInfoWidth, 12});
            e->infoWarningText = &text(warn, "", 8, engine::TextAnchor::MiddleCenter, look.warningColor);
        }
    }
    // The main list stays active, so the menu starts out with that list rather than the settings.
    settings.setActive(false);

    // Screen modes for debugging, over everything at the top left.
    GameObject& modes = child(canvasObj, "ScreenModes", RectTransform::Anchor::TopLeft, {0, -20}, {300, 200});
    modes.getComponent<RectTransform>()->pivot = {0, 1};
    auto& overlay = modes.addComponent<PauseScreenModesOverlay>();
    overlay.text = &text(modes, "", 7, engine::TextAnchor::UpperLeft, Color::white());
    overlay.text->outlineWidth = 0.6f;
    // The text alone is disabled: the object has to stay active for update() to run and turn the
    // text on in debug mode.
    overlay.text->enabled = false;

    // Needs `settingsContainer` and `background`, so it comes after both are set.
    menu.UpdateScreenLayout();
    root.setActive(false);
    return menu;
}

void PauseMenu::UpdateScreenLayout() {
    GameObject* parent = gameObject().parent();
    auto* canvas = parent ? parent->getComponent<engine::Canvas>() : nullptr;
    if (!canvas) return;
    const engine::Rect px = canvas->pixelRect();
    // An empty window would otherwise mean dividing by zero, here and in the anchors below.
    if (px.w <= 0 || px.h <= 0) return;
    const float aspect = px.w / px.h;
    const bool narrow = aspect < kNarrowAspect;
    // A 1024 × 768 window (1.33) gets 0.2, 1920 × 1080 gets 0.5 as it equals the reference shape,
    // and 2560 × 1080 (2.37) gets 1. Exactly 1.5 is not narrow.
    canvas->matchWidthOrHeight = narrow ? kNarrowMatch : aspect > kReference.x / kReference.y ? kUltraWideMatch : kWideMatch;
    // Written on every call, with 0 for wider windows, so the list moves back up when a narrow
    // window is widened.
    if (settingsContainer)
        if (auto* rt = settingsContainer->getComponent<RectTransform>()) rt->stretch(0, 0, 0, narrow ? kNarrowSettingsTop : 0);
    // The still is of the world's area: over that area, not stretched over the bars.
    if (background)
        if (auto* rt = background->gameObject().getComponent<RectTransform>()) {
            engine::Rect world = px;
            if (engine::Renderer* r = engine::Renderer::current()) world = r->worldArea();
            else world = engine::letterbox({px.w, px.h}, engine::Renderer::kDefaultWorldAspect);
            // Pixels count down from the top and anchors up from the bottom, hence the 1 - …, with
            // the area's lower edge giving the minimum. A world of 1600 × 900 at y = 150 in a 1600
            // × 1200 window gives y anchors of 0.125 and 0.875.
            rt->anchorMin = {(world.x - px.x) / px.w, 1 - (world.y + world.h - px.y) / px.h};
            rt->anchorMax = {(world.x + world.w - px.x) / px.w, 1 - (world.y - px.y) / px.h};
            // Offset and extra size are zero, so the still covers exactly the box between the
            // anchors.
            rt->anchoredPosition = {};
            rt->sizeDelta = {};
        }
}
