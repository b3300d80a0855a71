// Choosing the language, looking keys up, changing language and the table's failures.
#include "text_fixture.h"

#include "progress/Persistence.h"

namespace {

using engine::LogLevel;

// Each row serves one rule: a full row, a mobile variant, empty cells, padding to trim, and a line
// break inside a quoted cell. Every row has seven commas, one cell per header column; a row with
// an extra cell would be dropped.
const std::string kStringsTable = std::string(kTableHeader) +
                           "greet,Hello,안녕하세요,你好,你好,Hola,Olá,こんにちは\n"
                           "greet.mobile,Hello phone,,,,,,\n"
                           "blank,Text,,,,,,\n"
                           "  spaced  ,  padded  ,,,,,,\n"
                           "lines,\"one\ntwo\",,,,,,\n";

TEST_F(StringsTest, TheLanguageComesFromTheSavedSettingElseTheSystemElseEnglish) {
    struct Case {
        const char* saved;  // null: nothing saved
        const char* lang;
        SystemLanguage expected;
        bool warns;
    };
    // A saved name that is not offered leads to English with a warning and does not fall back to
    // the system: "Klingon" under ja_JP gives English, not Japanese. An unsupported system
    // language such as fr_FR also gives English, but silently. Plain "Chinese" is read as
    // Simplified.
    const Case cases[] = {
        {"Korean", "en_US.UTF-8", SystemLanguage::Korean, false},
        {"Japanese", "ko_KR.UTF-8", SystemLanguage::Japanese, false},
        {"Chinese", "en_US.UTF-8", SystemLanguage::ChineseSimplified, false},
        {"French", "en_US.UTF-8", SystemLanguage::English, true},
        {"Klingon", "ja_JP.UTF-8", SystemLanguage::English, true},
        {nullptr, "ja_JP.UTF-8", SystemLanguage::Japanese, false},
        {nullptr, "zh_TW.UTF-8", SystemLanguage::ChineseTraditional, false},
        {nullptr, "zh_CN.UTF-8", SystemLanguage::ChineseSimplified, false},
        {nullptr, "pt_BR.UTF-8", SystemLanguage::Portuguese, false},
        {nullptr, "fr_FR.UTF-8", SystemLanguage::English, false},
        {nullptr, "C", SystemLanguage::English, false},
    };
    for (const Case& c : cases) {
        // Resets KrString too, so each case chooses its language afresh and does not keep the one
        // from the case before.
        useTable(kStringsTable);
        // Without this, a name saved by an earlier case would still be there for the cases that
        // save nothing.
        prefs->deleteAll();
        if (c.saved) prefs->setString(Persistence::LanguageKey, c.saved);
        ::setenv("LANG", c.lang, 1);
        // Has to be in place before the lookup, since the language is chosen, and the warning
        // logged, on first use after the reset.
        engine::log::Capture log;
        const std::string text = KrString::Get("greet");
        EXPECT_EQ(KrString::language(), c.expected) << (c.saved ? c.saved : "nothing saved") << ", LANG=" << c.lang;
        EXPECT_EQ(log.count(LogLevel::Warning, "is not offered") > 0, c.warns) << (c.saved ? c.saved : c.lang);
        // Only Korean and English have their text compared; the other languages are covered by the
        // check on language() above.
        if (c.expected == SystemLanguage::Korean) {
            EXPECT_EQ(text, "안녕하세요");
        } else if (c.expected == SystemLanguage::English) {
            EXPECT_EQ(text, "Hello");
        }
    }
}

TEST_F(StringsTest, LookupsFollowTheTableRules) {
    useTable(kStringsTable);
    // Starts false and is true before the missing key is tried, so both checks prove that the call
    // writes the flag and does not merely leave it alone.
    bool exists = false;
    EXPECT_EQ(KrString::GetWithCheck("greet", exists), "Hello");
    EXPECT_TRUE(exists);
    EXPECT_EQ(KrString::Get("blank"), "Text");
    EXPECT_EQ(KrString::Get("spaced"), "padded") << "keys and texts are trimmed";
    EXPECT_EQ(KrString::Get("lines"), "one\ntwo") << "line breaks survive for callers that split at them";
    // A missing key gives an empty string here, whereas Get returns a visible "missing key" text.
    EXPECT_EQ(KrString::GetWithCheck("nope", exists), "");
    EXPECT_FALSE(exists);

    // An empty cell is a text of one space, not a missing key.
    prefs->setString(Persistence::LanguageKey, "Korean");
    // English is already in use from the lookups above. The saved setting is read again only after
    // a reset.
    KrString::reset();
    EXPECT_EQ(KrString::GetWithCheck("blank", exists), " ");
    EXPECT_TRUE(exists);
}

TEST_F(StringsTest, TheMobileVariantIsUsedOnlyWhenForcedOnTheDesktop) {
    useTable(kStringsTable);
    EXPECT_EQ(KrString::Get("greet"), "Hello");
    // No reset follows, so the variant must be decided at each lookup: "greet" now finds
    // "greet.mobile" first.
    KrC::setForceMobile(true);
    EXPECT_EQ(KrString::Get("greet"), "Hello phone");
    EXPECT_EQ(KrString::Get("blank"), "Text") << "a key without a variant reads the plain key";
}

TEST_F(StringsTest, AMissingKeyShowsTheKeyWithOneWarningPerKey) {
    useTable(kStringsTable);
    engine::log::Capture log;
    // The two keys alternate, so remembering only the last missing key would not be enough. Ten
    // lookups give ten placeholder texts but two warnings.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(KrString::Get("1-9.title"), "missing key 1-9.title");
        EXPECT_EQ(KrString::Get("other.key"), "missing key other.key");
    }
    EXPECT_EQ(log.count(LogLevel::Warning, "\"1-9.title\""), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "\"other.key\""), 1);
}

TEST_F(StringsTest, ChangingLanguageStoresItAndTheNextLookupUsesIt) {
    useTable(kStringsTable);
    EXPECT_EQ(KrString::Get("greet"), "Hello");
    engine::log::Capture log;
    // The lookup above has already settled on English, so this must replace the language in use as
    // well as the saved one. No reset is called before the next Get.
    KrString::ChangeLanguage(SystemLanguage::Korean);
    // Stored under the same name that the choice at start-up reads, so the change lasts into the
    // next run.
    EXPECT_EQ(prefs->getString(Persistence::LanguageKey), "Korean");
    EXPECT_EQ(log.count(LogLevel::Info, "changed language to: Korean"), 1);
    EXPECT_EQ(KrString::Get("greet"), "안녕하세요");
    EXPECT_EQ(KrString::languageSuffix(), "_Korean");
    EXPECT_EQ(KrString::fontData().fontScale, 1.1f);
    // Another language's text is read from its own column, whatever is selected.
    EXPECT_EQ(KrString::GetIn("greet", SystemLanguage::Japanese), "こんにちは");
    // For an unknown key GetIn returns the bare key, without the "missing key" prefix that Get
    // adds.
    EXPECT_EQ(KrString::GetIn("absent", SystemLanguage::Japanese), "absent");
}

TEST_F(StringsTest, WithoutATableEveryKeyIsMissingAndTheGameGoesOn) {
    // Points into the test's own folder at a file that is never written.
    StringTable::overridePath = (folder / "none.csv").string();
    // Drops the table already held, so the next lookup tries the new path.
    StringTable::resetShared();
    engine::log::Capture log;
    EXPECT_EQ(KrString::Get("greet"), "missing key greet");
    EXPECT_EQ(log.count(LogLevel::Warning, "Localization: No Localization doc found, open localization settings."), 1);
    EXPECT_FALSE(StringTable::shared().hasDocument());
}

TEST_F(StringsTest, BrokenRowsAreReportedWithTheirLineAndTheOthersStillRead) {
    const std::string text = std::string(kHeader) +
                             "ok1,One,,,,,,\n"
                             "shifted,Hello, world,,,,,,\n"  // unquoted comma: one cell too many
                             "quote,Say \"hi\",,,,,,\n"
                             "ok2,Two,,,,,,\n"
                             "ok1,Again,,,,,,\n";
    useTable(text);
    // Set up after useTable and still in time: the file is read at the first lookup, and that is
    // when the warnings come.
    engine::log::Capture log;
    EXPECT_EQ(KrString::Get("ok1"), "One") << "a repeated key keeps its first row";
    EXPECT_EQ(KrString::Get("ok2"), "Two");
    EXPECT_EQ(KrString::Get("shifted"), "missing key shifted");
    EXPECT_EQ(KrString::Get("quote"), "missing key quote");
    EXPECT_EQ(log.count(LogLevel::Warning, "Translations.csv:3:"), 1) << "the row with an extra cell";
    EXPECT_EQ(log.count(LogLevel::Warning, "Translations.csv:4:"), 1) << "the row with a stray quote";
    EXPECT_EQ(log.count(LogLevel::Warning, "Translations.csv:6:"), 1) << "the repeated key";
}

TEST_F(StringsTest, RefetchingReadsTheFileAgainAndKeepsTheLanguage) {
    const std::string path = useTable(kStringsTable);
    prefs->setString(Persistence::LanguageKey, "Spanish");
    EXPECT_EQ(KrString::Get("greet"), "Hola");
    // Looked up once before the key exists, so the refetch must also get past an earlier miss.
    EXPECT_EQ(KrString::Get("fresh"), "missing key fresh");
    // The stream is a temporary, closed at the end of this statement, so the new content is on
    // disk before the refetch reads it.
    std::ofstream(path, std::ios::binary) << kHeader << "greet,Hi,,,,Buenas,,\nfresh,New,,,,Nuevo,,\n";
    engine::log::Capture log;
    KrString::DownloadStringsFromWeb();
    EXPECT_EQ(log.count(LogLevel::Info, "download strings from web"), 1);
    EXPECT_EQ(log.count(LogLevel::Info, "no online copy"), 1);
    // Buenas is in the Spanish column, which shows that the language outlived the reload; English
    // would give Hi.
    EXPECT_EQ(KrString::Get("greet"), "Buenas");
    EXPECT_EQ(KrString::Get("fresh"), "Nuevo");
}

// Plain TEST without the fixture: these functions work on their argument alone.
TEST(KrStringCharacters, ScriptTestsAndChineseSpacing) {
    EXPECT_TRUE(KrString::StringHasChineseCharacters("abc中"));
    EXPECT_FALSE(KrString::StringHasChineseCharacters("abc é"));
    EXPECT_TRUE(KrString::StringHasJapaneseCharacters("スタート"));
    // Kana is what marks a text as Japanese. Han characters alone do not, since Chinese uses them
    // too.
    EXPECT_FALSE(KrString::StringHasJapaneseCharacters("漢字"));
    EXPECT_TRUE(KrString::StringHasKoreanCharacters("시작"));
    EXPECT_FALSE(KrString::StringHasKoreanCharacters("スタート"));
    EXPECT_TRUE(KrString::CharIsCJKPunctuation(U'。'));
    EXPECT_FALSE(KrString::CharIsCJKPunctuation(U','));

    struct Case {
        const char* in;
        const char* out;
    };
    // A space goes between neighbours when at least one is Chinese, so the digit in the third case
    // gets one on both sides while "ab" is left alone. After the full-width comma a space is
    // added, before it none.
    const Case cases[] = {
        {"中文", "中 文"},
        {"ab", "ab"},
        {"第1关", "第 1 关"},
        {"你好，世界。", "你 好， 世 界。"},  // no space before CJK punctuation
        {"世界 1", "世 界 1"},          // never doubles a space already there
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(KrString::AddSpacesToChineseString(c.in), c.out) << c.in;
}

}  // namespace
