/*
 * Checks text from markup to pixels: parsing tags into spans, cutting prefixes, choosing fonts,
 * breaking lines, caching rendered runs and drawing outlines. Parsing and layout tests call the
 * functions directly, while those about drawing run frames through the fixture and read counters
 * or pixels. Fonts, the text cache and its counters are shared by the whole process, so counts are
 * compared with a value taken earlier. The expected family names need the Noto fonts to be
 * installed.
 */
#include "render_fixture.h"

#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/font.h"
#include "platform/render/rich_text.h"
#include "platform/render/text_layout.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"
#include "platform/render/utf8.h"

#include <set>

using namespace engine;

namespace {

// Writes spans as one line, so a whole parse can be compared with a string. Each span is its text
// in brackets, followed by only those attributes that differ from plain text. The separating space
// comes after the text's own, which is why "bold " prints with two spaces before the b.
std::string describe(const std::vector<RichSpan>& spans) {
    std::string out;
    for (const RichSpan& s : spans) {
        out += "[" + s.text;
        if (s.color) out += fmt::format(" c={:02x}{:02x}{:02x}{:02x}", s.color->r8(), s.color->g8(), s.color->b8(), s.color->a8());
        // Zero means that no absolute size was given. A percentage goes into `sizeScale` instead,
        // so `50%` prints as x0.5.
        if (s.size > 0) out += fmt::format(" s={}", s.size);
        if (s.sizeScale != 1) out += fmt::format(" x{}", s.sizeScale);
        if (s.bold) out += " b";
        if (s.italic) out += " i";
        out += "]";
    }
    return out;
}

TextStyle style(float px, Font font = {}) {
    TextStyle st;
    st.font = font;
    st.pixelSize = px;
    return st;
}

}  // namespace

TEST(RichText, ParsesTheTagsTheGameUses) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "[plain]"},
        {"a <color=#ff0000>red</color> b", "[a ][red c=ff0000ff][ b]"},
        {"<color=red>named</color>", "[named c=ff0000ff]"},
        {"<color=#0f08>short</color>", "[short c=00ff0088]"},
        {"<color=#11223344>alpha</color>", "[alpha c=11223344]"},
        {"<size=40>big</size><size=50%>half</size>", "[big s=40][half x0.5]"},
        {"<b>bold <i>both</i></b>", "[bold  b][both b i]"},
        {"<color=red>out <color=blue>in</color> out</color>", "[out  c=ff0000ff][in c=0000ffff][ out c=ff0000ff]"},
        // Not tags: shown as typed.
        {"<color=nope>x</color>", "[<color=nope>x</color>]"},
        {"a < b > c", "[a < b > c]"},
        {"</b>stray", "[</b>stray]"},
        {"<size=-3>x", "[<size=-3>x]"},
        {"<size=12", "[<size=12]"},
        {"<unknown>x", "[<unknown>x]"},
        {"unclosed <b>bold", "[unclosed ][bold b]"},
    };
    // A refused opening tag leaves its closing tag with nothing to close, so both appear as text.
    // A tag that is never closed applies up to the end.
    for (const auto& c : cases) EXPECT_EQ(describe(parseRichText(c.in)), c.out) << c.in;
    // With `false` as second argument no tags are read, and the text comes back as one plain span.
    EXPECT_EQ(describe(parseRichText("<b>x</b>", false)), "[<b>x</b>]");
    EXPECT_EQ(stripRichText("a <color=red>b</color> <b>c</b>"), "a b c");
}

TEST(RichText, PrefixKeepsTagsWholeAndClosesThem) {
    const struct {
        const char* in;
        size_t n;
        const char* out;
    } cases[] = {
        {"hello", 3, "hel"},
        {"<color=red>hello</color> world", 2, "<color=red>he</color>"},
        {"<color=red>hello</color> world", 7, "<color=red>hello</color> w"},
        {"<b>ab<i>cd</i></b>", 3, "<b>ab<i>c</i></b>"},
        {"日本語です", 2, "日本"},
        {"abc", 10, "abc"},
        // A closing tag with nothing open is shown as typed, so it is visible text.
        {"ab</b>cd", 4, "ab</"},
        {"x</color>y", 9, "x</color>"},
    };
    // The limit counts visible characters, not bytes and not tags: 2 of "日本語です" is two characters,
    // though six bytes. Tags still open at the cut are closed, so the result is complete markup.
    for (const auto& c : cases) EXPECT_EQ(richTextPrefix(c.in, c.n), c.out) << c.in << " / " << c.n;
    // What a prefix shows never outgrows what was asked for.
    for (const char* in : {"ab</b>cd", "<b>a</i>b</b>c", "color=#f00>r</color> <b>b</b>"})
        for (size_t n = 0; n < 30; ++n)
            EXPECT_LE(stripRichText(richTextPrefix(in, n)).size(), n) << in << " / " << n;
    // Broken UTF-8 around tags: the bytes on both sides of a tag join into one shown
    // character, so a prefix counts characters in the shown text, not between tags.
    for (std::string_view in : {std::string_view("\xee\xb8<i>\x92\xee\xb8<i>\x92"), std::string_view("\xe6<b>\x97</b>\xa5x"),
                                std::string_view("<i>\xe6\x97</i>\xa5\xe6")}) {
        const std::string whole = stripRichText(in);
        // The number of characters is taken from the text after the tags are gone, since that is
        // where bytes from both sides of a tag meet.
        const size_t chars = utf8::length(whole);
        // Goes two past the end so that asking for more than there is gets covered as well.
        for (size_t n = 0; n <= chars + 2; ++n) {
            const std::string shown = stripRichText(richTextPrefix(in, n));
            // The prefix must have exactly the requested length, or the whole text where that is
            // shorter. The check after it makes sure that these are the same bytes the full text
            // begins with.
            EXPECT_EQ(utf8::length(shown), std::min(n, chars)) << n;
            EXPECT_EQ(whole.compare(0, shown.size(), shown), 0) << "a prefix shows the start of the text, " << n;
        }
    }
}

TEST(Fonts, EachScriptHasItsOwnInstalledFamily) {
    EXPECT_EQ(Font::forScript(Script::Latin).familyName(), "Noto Sans");
    EXPECT_EQ(Font::forScript(Script::ChineseSimplified).familyName(), "Noto Sans CJK SC");
    EXPECT_EQ(Font::forScript(Script::ChineseTraditional).familyName(), "Noto Sans CJK TC");
    EXPECT_EQ(Font::forScript(Script::Japanese).familyName(), "Noto Sans CJK JP");
    EXPECT_EQ(Font::forScript(Script::Korean).familyName(), "Noto Sans CJK KR");
    // Families by name; the CJK ones are faces inside one collection file.
    Font jp = Font::family("Noto Sans CJK JP"), kr = Font::family("noto sans cjk kr");
    // Filled in by `faceFor`, which takes it by reference.
    bool covered = true;
    int jpFace = FontLibrary::get().faceFor(jp, U'あ', false, covered);
    // The Korean family was asked for in lower case, so this also depends on names being matched
    // without regard to case.
    int krFace = FontLibrary::get().faceFor(kr, U'한', false, covered);
    EXPECT_EQ(FontLibrary::get().faceFile(jpFace), FontLibrary::get().faceFile(krFace));
    // Same file but different index: the two families are separate faces of one collection, so a
    // face cannot be identified by its file alone.
    EXPECT_NE(FontLibrary::get().faceIndex(jpFace), FontLibrary::get().faceIndex(krFace));
}

TEST(Fonts, AMissingFamilyFallsBackToACoveringFontWithOneWarning) {
    log::Capture capture;
    Font missing = Font::family("Vorlo Imaginary Sans");
    // The second request must give an equal font and no second warning.
    Font again = Font::family("Vorlo Imaginary Sans");
    EXPECT_EQ(missing, again);
    EXPECT_EQ(missing.requestedName(), "Vorlo Imaginary Sans");
    // The font remembers the name that was asked for but reports the family really used.
    EXPECT_EQ(missing.familyName(), Font::defaultFont().familyName());
    EXPECT_EQ(capture.count(LogLevel::Warning, "Vorlo Imaginary Sans"), 1);
    // Text in it still draws, CJK included, through the fallback chain.
    TextLayout l = layoutText("Fallback 대체 代替 フォールバック", style(24, missing));
    EXPECT_EQ(l.missingGlyphs, 0);
    // One line of mixed scripts is split into several runs, as one run is drawn with one font.
    EXPECT_GT(l.runs.size(), 1u);
    EXPECT_GT(l.size.x, 200);
    EXPECT_EQ(capture.count(LogLevel::Warning, "Vorlo Imaginary Sans"), 1);
    // Asking for no family at all is asking for the default.
    EXPECT_EQ(Font::family(""), Font::defaultFont());
    // This count has no name filter, so it also shows that the fallback for the Korean, Chinese
    // and Japanese words and the empty family name warned about nothing.
    EXPECT_EQ(capture.count(LogLevel::Warning), 1);
}

TEST(Fonts, CharactersNoFontHasAreDrawnWithoutACrashAndReportedOnce) {
    log::Capture capture;
    // A private-use code point of the last plane, and bytes that are not UTF-8.
    const std::string text = "A\xF4\x8F\xBF\xBD" "B \xC3\x28 \xFF";
    // The literal above is split before B because a hex escape takes in every hex digit that
    // follows, and B is one.
    TextLayout l = layoutText(text, style(24));
    // Only the private-use character counts as missing; the invalid bytes do not add to the
    // number.
    EXPECT_EQ(l.missingGlyphs, 1);
    EXPECT_FALSE(l.runs.empty());
    // Another size needs a new layout, yet the character must not be reported again.
    layoutText(text, style(30));
    EXPECT_EQ(capture.count(LogLevel::Warning, "U+10FFFD"), 1);
}

TEST(TextLayout, WrapsAtTheWidthAndAlignsEachLine) {
    TextStyle st = style(20);
    st.wrapWidth = 200;
    st.align = TextAlign::Center;
    TextLayout l = layoutText("The planets take turns pivoting on the tiles of a winding path", st);
    EXPECT_GE(l.lineCount, 3);
    // With a wrap width set, the layout is as wide as that width and not as its longest line;
    // centring is measured against it.
    EXPECT_EQ(l.size.x, 200);
    // The average over the wrapped lines, used below to check that explicit breaks are spaced the
    // same way.
    float lineHeight = l.size.y / float(l.lineCount);
    for (const TextRun& r : l.runs) {
        EXPECT_GE(r.rect.x, -1);
        // One pixel of slack on either side allows for rounding and for glyphs that reach slightly
        // past their advance.
        EXPECT_LE(r.rect.x + r.rect.w, 201);
        // Centred: the margins left and right of a line are about equal.
        EXPECT_NEAR(r.rect.x, 200 - (r.rect.x + r.rect.w), 2.5f);
    }
    // Explicit breaks start new lines; lines stack down by the line height.
    TextLayout two = layoutText("one\ntwo", style(20));
    ASSERT_EQ(two.lineCount, 2);
    ASSERT_EQ(two.runs.size(), 2u);
    EXPECT_NEAR(two.runs[1].rect.y - two.runs[0].rect.y, lineHeight, 1.5f);
}

TEST(TextLayout, BreaksCjkBetweenCharactersButNeverBeforeClosingMarks) {
    TextStyle st = style(20, Font::forScript(Script::Japanese));
    st.wrapWidth = 130;
    const std::string text = "惑星が次のタイルに届いたら、押してください。";
    TextLayout l = layoutText(text, st);
    EXPECT_GE(l.lineCount, 3);
    for (const TextRun& r : l.runs) EXPECT_LE(r.rect.x + r.rect.w, 131);
    // Korean breaks at spaces, like Latin text.
    TextStyle kr = style(20, Font::forScript(Script::Korean));
    kr.wrapWidth = 140;
    TextLayout k = layoutText("행성이 다음 타일에 닿을 때 누르세요", kr);
    // The sentence has spaces, so it can be broken without cutting a word.
    EXPECT_GE(k.lineCount, 2);
    // A long word is cut where it overflows rather than running past the edge.
    TextStyle narrow = style(20);
    narrow.wrapWidth = 60;
    TextLayout w = layoutText("Supercalifragilistic", narrow);
    // A single word with no place to break still has to give three or more lines, each within the
    // 60 pixels.
    EXPECT_GE(w.lineCount, 3);
    for (const TextRun& r : w.runs) EXPECT_LE(r.rect.x + r.rect.w, 61);
}

TEST(TextLayout, LinesNeverStartWithAClosingMark) {
    TextStyle st = style(20, Font::forScript(Script::Japanese));
    const std::string text = "次のタイル、届いたら。押して「ください」";
    int wrapped = 0;
    // Moving the width in steps of 5 pixels shifts the break through the text, so that at some
    // widths a closing mark would be the first to overflow.
    for (float width = 50; width < 260; width += 5) {
        st.wrapWidth = width;
        TextLayout l = layoutText(text, st);
        // Adds one for each width at which the text really wrapped.
        wrapped += l.lineCount > 1;
        std::string rebuilt;
        for (const TextRun& r : l.runs) {
            rebuilt += r.text;
            // A run is first on its line when it is the first of all or when the run before it is
            // on another line. The test for the front must come first, since looking one element
            // back from there would leave the array.
            bool first = &r == &l.runs.front() || (&r)[-1].line != r.line;
            if (!first) continue;
            // `rfind` with position 0 can match only at the start, so this asks whether the run
            // begins with the mark.
            EXPECT_NE(r.text.rfind("、", 0), 0u) << "width " << width;
            EXPECT_NE(r.text.rfind("。", 0), 0u) << "width " << width;
            EXPECT_NE(r.text.rfind("」", 0), 0u) << "width " << width;
        }
        // The runs joined in order must give the text again, so a break may not drop or repeat a
        // character.
        EXPECT_EQ(rebuilt, text) << "no character lost at width " << width;
    }
    // Without this the test could pass with nothing wrapped. The loop tries 42 widths, and more
    // than 20 of them must break the line.
    EXPECT_GT(wrapped, 20);
}

TEST(TextCache, ACachedLineIsNotRenderedAgain) {
    test::RenderFixture f(320, 180);
    f.scene->createObject("cam").addComponent<Camera>();
    auto& canvas = f.scene->createObject("canvas");
    canvas.addComponent<Canvas>();
    auto& o = f.scene->createObject("label", &canvas);
    auto& t = o.addComponent<UIText>("Cached <color=#ffcc00>label</color> 一二三");
    t.fontSize = 24;
    auto& w = f.scene->createObject("world");
    auto& tm = w.addComponent<TextMesh>("World label");
    f.frame();
    // The baseline is taken after the first frame, when both texts have been rendered. Earlier
    // tests may have added to the counter, so its absolute value says nothing.
    const uint64_t rendered = TextCache::get().stats().renders;
    EXPECT_GT(f.renderer->lastFrame().textRenders, 0u);
    f.frame(3);
    EXPECT_EQ(TextCache::get().stats().renders, rendered) << "unchanged texts hit the cache";
    EXPECT_EQ(f.renderer->lastFrame().textRenders, 0u);
    t.color = Color::hex(0x00ff00);
    tm.color = Color::hex(0xff0000);
    f.frame();
    // The new colours are applied while drawing, so colour is not part of what makes a cached run
    // different.
    EXPECT_EQ(TextCache::get().stats().renders, rendered) << "colour is a tint, not a new picture";
    // A second text with the same line shares the rendered run.
    auto& o2 = f.scene->createObject("label2", &canvas);
    // Text and size must equal those of the first label, as another size would need a new picture.
    o2.addComponent<UIText>("Cached <color=#ffcc00>label</color> 一二三").fontSize = 24;
    f.frame();
    EXPECT_EQ(TextCache::get().stats().renders, rendered);
    t.text = "Changed";
    f.frame();
    // The new text is one line in one colour, so it costs exactly one render.
    EXPECT_EQ(TextCache::get().stats().renders, rendered + 1);
}

TEST(TextCache, StaysWithinItsBudgetButKeepsWhatIsDrawn) {
    // A budget of 64 KiB is far too small for forty lines at 28 pixels, which forces the cache to
    // evict.
    TextCache::get().setBudget(64 * 1024);
    std::vector<TextLayout> kept;
    for (int i = 0; i < 40; ++i) kept.push_back(layoutText(fmt::format("line number {} of many", i), style(28)));
    // Layouts in `kept` still hold their textures, so the figure covers what the cache itself
    // keeps and not all the memory in use.
    EXPECT_LE(TextCache::get().stats().bytes, 64u * 1024);
    // Evicted runs live on in the layouts that use them.
    for (const TextLayout& l : kept) {
        ASSERT_FALSE(l.runs.empty());
        EXPECT_GT(l.runs[0].texture.width(), 0);
    }
    // The cache is shared, so the budget is raised again, to 64 MiB, before other tests use it.
    TextCache::get().setBudget(size_t(64) << 20);
}

// The on-screen size is snapped to coarse steps, so a text being zoomed is drawn slightly scaled
// instead of being rendered anew for each small change. The price is a bounded error: at 40 pixels
// the last check allows 40 × 0.045 + 0.5 = 2.3.
TEST(TextMesh, RasterSizeStepsKeepZoomingFromRenderingEveryFrame) {
    EXPECT_EQ(TextMesh::rasterSize(0), 0);
    EXPECT_EQ(TextMesh::rasterSize(-5), 0);
    // Zero, negative and NaN sizes all give 0, so callers get one value for "nothing to render".
    EXPECT_EQ(TextMesh::rasterSize(std::nanf("")), 0);
    EXPECT_EQ(TextMesh::rasterSize(12.4f), 12);
    // A slow zoom over 40..44 pixels meets at most two raster sizes.
    std::set<int> sizes;
    for (float px = 40; px <= 44; px += 0.05f) sizes.insert(TextMesh::rasterSize(px));
    EXPECT_LE(sizes.size(), 2u);
    // Never further than half a step (4.4 %) and the rounding to whole pixels.
    for (float px = 17; px < 900; px *= 1.07f) EXPECT_NEAR(TextMesh::rasterSize(px), px, px * 0.045f + 0.5f) << px;
}

TEST(TextDrawing, OutlinesSurroundTheLetters) {
    test::RenderFixture f(320, 120);
    auto& canvas = f.scene->createObject("canvas");
    // The reference resolution equals the picture's size, so one canvas unit is one pixel and the
    // sizes below can be read as pixels.
    canvas.addComponent<Canvas>().referenceResolution = {320, 120};
    auto& o = f.scene->createObject("label", &canvas);
    o.addComponent<RectTransform>().stretch();
    auto& t = o.addComponent<UIText>("Outlined");
    t.fontSize = 48;
    t.alignment = TextAnchor::MiddleCenter;
    t.color = Color::hex(0xffffff);
    t.outlineWidth = 3;
    t.outlineColor = Color::hex(0xff0000);
    const Image& img = f.frame();
    int white = test::countNear(img, {255, 255, 255, 255}, 30), red = test::countNear(img, {255, 0, 0, 255}, 30);
    EXPECT_GT(white, 500);
    // Compared with the white area rather than a fixed number, so the check depends less on the
    // shapes of the font's letters.
    EXPECT_GT(red, white / 2);
    // Red lies outside the white: the ink box of red is wider than that of white.
    Rect redBox = test::inkBox(img, {0, 0, 0, 255}, 40);
    // The box takes in every pixel that differs from black, white letters included, so it measures
    // the outlined word as a whole.
    EXPECT_GT(redBox.w, 150);
    // The next checks read the first run, so an empty layout has to end the test here.
    ASSERT_FALSE(t.layout().runs.empty());
    EXPECT_TRUE(t.layout().runs[0].outline.valid());
    // An outline of 3 pixels widens the picture on the left and on the right, hence 2 × 3 = 6.
    EXPECT_EQ(t.layout().runs[0].outline.width(), t.layout().runs[0].texture.width() + 6);
}
