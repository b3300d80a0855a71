// Fonts per language and the components that put texts and fonts on scene objects.
#include "text_fixture.h"

#include "platform/engine.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"
#include "progress/Persistence.h"
#include "text/KrStringToUIText.h"
#include "text/scrEnableOnlyForLanguage.h"

namespace {

using engine::LogLevel;

// One key with a different text in nearly every column, in the order of kTableHeader, so a text
// read from the wrong column shows up. The row needs all eight cells.
const std::string kTable = std::string(kTableHeader) + "title,Level,레벨,关卡,關卡,Nivel,Fase,レベル\n";

// The language is passed in directly, so neither a table nor a saved setting plays a part here.
TEST_F(StringsTest, EachLanguageHasItsFontSpacingAndScale) {
    struct Case {
        SystemLanguage language;
        const char* family;
        float lineSpacing, fontScale;
    };
    const Case cases[] = {
        {SystemLanguage::English, "Noto Sans", 1.0f, 1.0f},
        {SystemLanguage::Spanish, "Noto Sans", 1.0f, 1.0f},
        {SystemLanguage::Chinese, "Noto Sans CJK SC", 1.0f, 0.82f},
        {SystemLanguage::ChineseSimplified, "Noto Sans CJK SC", 1.0f, 0.82f},
        {SystemLanguage::ChineseTraditional, "Noto Sans CJK TC", 1.0f, 0.82f},
        {SystemLanguage::Japanese, "Noto Sans CJK JP", 1.0f, 0.65f},
        {SystemLanguage::Korean, "Noto Sans CJK KR", 0.75f, 1.1f},
    };
    for (const Case& c : cases) {
        FontData fd = KrString::GetFontDataForLanguage(c.language);
        // The name asked for and the family found are checked apart. The second check depends on
        // the fonts installed on the machine running the test.
        EXPECT_EQ(fd.font.requestedName(), c.family) << SystemLanguageName(c.language);
        EXPECT_EQ(fd.font.familyName(), c.family) << "the family is installed (fonts-noto-core, fonts-noto-cjk)";
        EXPECT_FLOAT_EQ(fd.lineSpacing, c.lineSpacing);
        EXPECT_FLOAT_EQ(fd.fontScale, c.fontScale);
    }
    // Here the script of the text decides and not the selected language: Hangul gives KR, kana
    // gives JP and Latin the plain family. The simplified characters used here give SC.
    EXPECT_EQ(KrString::GetAppropiateFontForString("레벨").requestedName(), "Noto Sans CJK KR");
    EXPECT_EQ(KrString::GetAppropiateFontForString("レベル").requestedName(), "Noto Sans CJK JP");
    EXPECT_EQ(KrString::GetAppropiateFontForString("关卡").requestedName(), "Noto Sans CJK SC");
    EXPECT_EQ(KrString::GetAppropiateFontForString("Level").requestedName(), "Noto Sans");
}

TEST_F(StringsTest, LocalizingAFontTwiceScalesItOnce) {
    useTable(kTable);
    // Saved before the first lookup after useTable's reset, so it is the language that gets picked
    // up.
    prefs->setString(Persistence::LanguageKey, "Korean");
    engine::UIText text;
    text.fontSize = 30;
    text.lineSpacing = 1.2f;
    KrString::SetLocalizedFont(text);
    KrString::SetLocalizedFont(text);
    // 30 * 1.1 = 33 and 1.2 * 0.75 = 0.9. Applying the factors on both calls would give 36.3 and
    // 0.675.
    EXPECT_EQ(text.fontSize, 33.f);
    EXPECT_FLOAT_EQ(text.lineSpacing, 0.9f);
    EXPECT_EQ(text.font.requestedName(), "Noto Sans CJK KR");

    engine::UIText other;
    other.fontSize = 30;
    // One call sets both the text and the localized font, so the size is scaled here too.
    KrString::SetKrString(other, "title");
    EXPECT_EQ(other.text, "레벨");
    EXPECT_EQ(other.fontSize, 33.f);
}

// Adds a running engine with one empty scene to the string set-up. The engine owns the scene; the
// raw pointer is valid only until TearDown resets the engine.
class ComponentsTest : public StringsTest {
protected:
    void SetUp() override {
        // The base comes first, so preferences, environment and table state are in place before
        // the engine exists.
        StringsTest::SetUp();
        engine = std::make_unique<::engine::Engine>();
        scene = &engine->createEmptyScene("t");
    }
    void TearDown() override {
        // Reverse order: the engine and its scene objects go while the preferences and the table
        // folder still exist.
        engine.reset();
        StringsTest::TearDown();
    }
    // Advances the engine by one sixtieth of a second. The component tests set their fields first
    // and call this once, then look at the result.
    void frame() { engine->step(1.0 / 60); }
    std::unique_ptr<::engine::Engine> engine;
    ::engine::Scene* scene = nullptr;
};

// The size follows cjkScale alone. The 0.65 that belongs to the Japanese font is not applied: 40
// stays 40 instead of becoming 26.
TEST_F(ComponentsTest, KrStringToUITextSetsTheTextFontAndScaledSize) {
    useTable(kTable);
    prefs->setString(Persistence::LanguageKey, "Japanese");
    struct Case {
        const char* key;
        float cjkScale;
        float size;
        const char* text;
        float expectedSize;
    };
    const Case cases[] = {
        {"title", 0, 40, "レベル", 40},      // 0 counts as 1
        {"title", 1.5f, 41, "レベル", 62},   // 61.5 rounds up
        {"", 1, 20, "kept", 20},             // no key: only the font changes
    };
    std::vector<::engine::UIText*> texts;
    for (const Case& c : cases) {
        auto& o = scene->createObject(c.key);
        auto& t = o.addComponent<::engine::UIText>("kept");
        t.fontSize = c.size;
        // A value no case expects, so the check for 1.0 can tell setting from multiplying, which
        // would leave 3.
        t.lineSpacing = 3;
        auto& k = o.addComponent<KrStringToUIText>();
        k.key = c.key;
        k.cjkScale = c.cjkScale;
        texts.push_back(&t);
    }
    frame();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(texts[i]->text, cases[i].text);
        EXPECT_EQ(texts[i]->fontSize, cases[i].expectedSize) << i;
        EXPECT_FLOAT_EQ(texts[i]->lineSpacing, 1.0f) << "the line spacing is set, not multiplied";
        EXPECT_EQ(texts[i]->font.requestedName(), "Noto Sans CJK JP");
    }
}

// Nothing is saved and LANG is en_US, so the text is English, yet cjkScale still applies: 0.5 *
// 1.5 = 0.75.
TEST_F(ComponentsTest, WorldTextsScaleWithoutRoundingAndBareObjectsAreReported) {
    useTable(kTable);
    auto& w = scene->createObject("sign");
    auto& mesh = w.addComponent<::engine::TextMesh>("x");
    mesh.size = 0.5f;
    auto& k = w.addComponent<KrStringToUIText>();
    k.key = "title";
    k.cjkScale = 1.5f;

    auto& frozen = scene->createObject("frozen");
    auto& frozenMesh = frozen.addComponent<::engine::TextMesh>("x");
    frozen.addComponent<KrStringToUIText>().changeFontForLanguage = false;

    // Has a key but no text component to put it on. The frame must go on and log an error naming
    // both the object and the key.
    auto& bare = scene->createObject("bare");
    bare.addComponent<KrStringToUIText>().key = "title";

    ::engine::log::Capture log;
    frame();
    EXPECT_EQ(mesh.text, "Level");
    EXPECT_FLOAT_EQ(mesh.size, 0.75f) << "world sizes are fractions of a unit; rounding would erase them";
    // With the switch off the font stays the default one, and the log line names the object.
    EXPECT_EQ(frozenMesh.font, ::engine::Font{});
    EXPECT_EQ(log.count(LogLevel::Info, "change font for language is false!: frozen"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "\"bare\""), 1);
    // The sign uses the same key, so a count of one also shows that only the bare object was
    // reported.
    EXPECT_EQ(log.count(LogLevel::Error, "\"title\""), 1);
}

// An object is visible when the flag of the running edition is set, whatever the other flag says.
// Neither flag set means hidden in the standard edition.
TEST_F(ComponentsTest, EditionOnlyObjectsHideInTheOtherEdition) {
    struct Case {
        bool chineseEdition, english, chinese, visible;
    };
    const Case cases[] = {
        {false, true, false, true}, {false, false, true, false}, {false, false, false, false},
        {true, true, false, false}, {true, false, true, true},   {true, true, true, true},
    };
    std::vector<::engine::GameObject*> objects;
    for (const Case& c : cases) {
        GCS::d_chinese = c.chineseEdition;
        auto& o = scene->createObject("o");
        auto& e = o.addComponent<scrEnableOnlyForLanguage>();
        e.english = c.english;
        e.chinese = c.chinese;
        // Called directly because the edition switch is a global that the next case overwrites.
        // Left to a later frame, every object would see the value of the last case.
        e.start();  // each case with its own edition switch
        objects.push_back(&o);
    }
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->activeSelf(), cases[i].visible) << i;
}

}  // namespace
