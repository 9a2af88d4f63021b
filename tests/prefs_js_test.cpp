// What leaves Didezuv's prefs.js when user.js is replaced: the pure function,
// on files shaped as Didezuv writes them (a comment header, then one sorted
// user_pref line each, LF line ends), and on what Didezuv reads otherwise:
// comments, values it rejects, statements it may skip.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optimizer/prefs_js.h"
#include "test_support.h"

namespace zephrix {
namespace {

// Our user.js for Slow with the window's first tweaks, and for Fast, spelled
// out as the writer writes them (CR LF, the marker last without a line end).
const std::string kSlowUserJs =
    "user_pref(\"content.interrupt.parsing\", true);\r\n"
    "user_pref(\"content.max.tokenizing.time\", 3000000);\r\n"
    "user_pref(\"content.maxtextrun\", 8191);\r\n"
    "user_pref(\"network.http.max-connections\", 32);\r\n"
    "user_pref(\"browser.blink_allowed\", true);\r\n"
    "user_pref(\"ui.submenuDelay\", 65000);\r\n"
    "user_pref(\"didezuv.zephrix.misctweak\", 1:0:1:0:0:0:65000);\r\n"
    "user_pref(\"didezuv.zephrix.speedmode\", 2);";

const std::string kFastUserJs =
    "user_pref(\"content.interrupt.parsing\", true);\r\n"
    "user_pref(\"content.max.tokenizing.time\", 2250000);\r\n"
    "user_pref(\"network.http.max-connections\", 48);\r\n"
    "user_pref(\"browser.blink_allowed\", true);\r\n"
    "user_pref(\"ui.submenuDelay\", 65000);\r\n"
    "user_pref(\"didezuv.zephrix.misctweak\", 1:0:1:0:0:0:65000);\r\n"
    "user_pref(\"didezuv.zephrix.speedmode\", 0);";

const std::string& kHeader = test::kPrefsJsHeader;
const std::string& kStoredAfterSlow = test::kPrefsJsAfterSlow;

std::string Without(std::string text, const std::string& line) {
    const std::size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) text.erase(at, line.size());
    return text;
}

// What leaves prefs.js by the value-matched rule: a change planned with no
// record, on a prefs.js that may be written.
struct Cleanup {
    std::string bytes;
    std::vector<std::string> removedLines;
    bool rewritten = false;
};

Cleanup CleanedByValue(const std::string& stored, const std::string& oldUserJs, const std::string& newUserJs) {
    PrefsJsInput prefsJs;
    prefsJs.state = PrefsJsInput::State::kReadable;
    prefsJs.text = stored;
    prefsJs.changeable = true;
    const PrefsJsChange change = PlanPrefsJsChange(oldUserJs, newUserJs, prefsJs, {});
    EXPECT_TRUE(change.restoredLines.empty());
    return {ApplyTextEdits(stored, change.edits), change.removedLines, !change.edits.empty()};
}

struct CleanupCase {
    const char* name;
    std::string stored;
    std::string oldUserJs;
    std::string newUserJs;
    std::vector<std::string> removed;  // the lines that leave, in file order
};

void PrintTo(const CleanupCase& c, std::ostream* out) { *out << c.name; }

class CleanupTable : public ::testing::TestWithParam<CleanupCase> {};

// Every line but the removed ones keeps its bytes: the result is the old
// text with exactly those lines (and their LF) cut out.
TEST_P(CleanupTable, RemovesExactlyTheLinesOfTheTable) {
    const CleanupCase& c = GetParam();
    const Cleanup cleanup = CleanedByValue(c.stored, c.oldUserJs, c.newUserJs);
    EXPECT_EQ(cleanup.removedLines, c.removed);
    std::string expected = c.stored;
    for (const std::string& line : c.removed) expected = Without(expected, line + "\n");
    EXPECT_EQ(cleanup.bytes, expected);
    EXPECT_EQ(cleanup.rewritten, !c.removed.empty());
}

const std::string kMaxTextRun = "user_pref(\"content.maxtextrun\", 8191);";
const std::string kMaxTextRun5000 = "user_pref(\"content.maxtextrun\", 5000);";
const std::string kSpeedMarker2 = "user_pref(\"didezuv.zephrix.speedmode\", 2);";

INSTANTIATE_TEST_SUITE_P(
    PrefsJs, CleanupTable,
    ::testing::Values(
        // (a), (b) and (c) hold: Slow gave content.maxtextrun, Fast does not.
        // The speed-mode marker goes as well; values Fast gives again stay
        // (Fast's user.js sets them at the next start anyway).
        CleanupCase{"SlowThenFastTakesBackWhatFastDoesNotGive", kStoredAfterSlow, kSlowUserJs, kFastUserJs,
                    {kMaxTextRun}},
        // Restore to a user.def of the user's own takes every value of ours
        // back, the speed-mode marker included; the user's own settings stay.
        CleanupCase{"RestoreToTheUsersOwnFileTakesBackEveryValueOfOurs", kStoredAfterSlow, kSlowUserJs,
                    "user_pref(\"browser.startup.homepage\", \"https://example.org/?q=\\\"a\\\\b\\\"\");\r\n",
                    {"user_pref(\"browser.blink_allowed\", true);", "user_pref(\"content.interrupt.parsing\", true);",
                     "user_pref(\"content.max.tokenizing.time\", 3000000);", kMaxTextRun, kSpeedMarker2,
                     "user_pref(\"network.http.max-connections\", 32);", "user_pref(\"ui.submenuDelay\", 65000);"}},
        // Told in the file's order, whatever the order of their names (a
        // prefs.js of the user's own hand need not be sorted).
        CleanupCase{"LinesLeaveInTheFilesOrder",
                    kHeader + "user_pref(\"ui.submenuDelay\", 65000);\n" + kMaxTextRun + "\n", kSlowUserJs, "",
                    {"user_pref(\"ui.submenuDelay\", 65000);", kMaxTextRun}},
        // (c) fails: the user set another value in Didezuv itself.
        CleanupCase{"AValueTheUserChangedStays",
                    kHeader + "user_pref(\"content.maxtextrun\", 4096);\n", kSlowUserJs, kFastUserJs, {}},
        // (a) fails: the old user.js gave a setting of the user's own.
        CleanupCase{"AUsersOwnPreferenceStaysWhateverTheOldUserJsGave",
                    kHeader + "user_pref(\"browser.startup.homepage\", \"about:blank\");\n",
                    "user_pref(\"browser.startup.homepage\", \"about:blank\");\r\n", kFastUserJs, {}},
        // (b) fails: the old user.js never gave it.
        CleanupCase{"APreferenceOfOursTheOldUserJsDidNotGiveStays",
                    kHeader + "user_pref(\"content.maxtextrun\", 8191);\n", kFastUserJs, kFastUserJs + "\r\n", {}},
        // (b) fails: the new user.js gives it, with another value.
        CleanupCase{"APreferenceTheNewUserJsGivesAgainStays",
                    kHeader + "user_pref(\"network.http.max-connections\", 32);\n", kSlowUserJs, kFastUserJs, {}},
        // Compared as Didezuv holds values: "+08191" in user.js is 8191.
        CleanupCase{"ValuesCompareNormalised", kHeader + "user_pref(\"content.maxtextrun\", 8191);\n",
                    "user_pref( 'content.maxtextrun' ,  +08191 ) ;\r\n", "", {kMaxTextRun}},
        // The last line of a name in user.js is the one Didezuv keeps.
        CleanupCase{"TheLastLineOfANameCounts", kHeader + "user_pref(\"content.maxtextrun\", 8191);\n",
                    "user_pref(\"content.maxtextrun\", 1);\r\nuser_pref(\"content.maxtextrun\", 8191);\r\n", "",
                    {kMaxTextRun}},
        // Lines Didezuv never applied give nothing, and a line of prefs.js in
        // a comment is none.
        CleanupCase{"AnOldLineInABlockCommentGivesNothing", kHeader + kMaxTextRun5000 + "\n",
                    "/*\r\n" + kMaxTextRun5000 + "\r\n*/\r\n", "", {}},
        CleanupCase{"AnOldLineAfterSlashesGivesNothing", kHeader + kMaxTextRun5000 + "\n", "// " + kMaxTextRun5000,
                    "", {}},
        CleanupCase{"AnOldLineAfterAHashGivesNothing", kHeader + kMaxTextRun5000 + "\n", "# " + kMaxTextRun5000, "",
                    {}},
        CleanupCase{"APrefsJsLineInACommentStays",
                    kHeader + "/*\n" + kMaxTextRun + "\n*/\n// " + kMaxTextRun + "\n# " + kMaxTextRun + "\n",
                    kSlowUserJs, kFastUserJs, {}},
        // Values Didezuv rejects give nothing.
        CleanupCase{"TwoSignsGiveNothing", kHeader + kMaxTextRun5000 + "\n",
                    "user_pref(\"content.maxtextrun\", --5000);", "", {}},
        CleanupCase{"PlusMinusGivesNothing", kHeader + "user_pref(\"content.maxtextrun\", -8191);\n",
                    "user_pref(\"content.maxtextrun\", +-8191);", "", {}},
        CleanupCase{"AnOverflowGivesNothing", kHeader + "user_pref(\"content.maxtextrun\", -2147483648);\n",
                    "user_pref(\"content.maxtextrun\", --9223372036854775808);\r\n"
                    "user_pref(\"content.maxtextrun\", 2147483648);",
                    "", {}},
        CleanupCase{"AnOldStatementAfterAnErrorGivesNothing", kHeader + kMaxTextRun + "\n",
                    "user_pref(\"browser.startup.homepage\", \"about:blank\")\r\n" + kMaxTextRun + "\r\n", "", {}},
        // Lines Didezuv applies count, whatever their spelling.
        CleanupCase{"ACommentAfterTheOldLineCounts", kHeader + kMaxTextRun5000 + "\n",
                    kMaxTextRun5000 + " // the user's own note\r\n", "", {kMaxTextRun5000}},
        CleanupCase{"APrefsJsLineLeavesWithItsTrailingComment", kHeader + kMaxTextRun + " // note\n" + kMaxTextRun +
                        " /* note */ # more\n", kSlowUserJs, kFastUserJs,
                    {kMaxTextRun + " // note", kMaxTextRun + " /* note */ # more"}},
        CleanupCase{"ASurrogatePairMatchesItsCharacter",
                    kHeader + "user_pref(\"content.maxtextrun\", \"\xF0\x9F\x98\x80\");\n",
                    "user_pref(\"content.maxtextrun\", \"\\uD83D\\uDE00\");", "",
                    {"user_pref(\"content.maxtextrun\", \"\xF0\x9F\x98\x80\");"}},
        CleanupCase{"EscapedNamesMatch", kHeader + "user_pref(\"content\\u002emaxtextrun\", 8191);\n",
                    "user_pref('content\\x2emaxtextrun', 8191);", "",
                    {"user_pref(\"content\\u002emaxtextrun\", 8191);"}},
        CleanupCase{"ValuesOfAnotherKindDoNotMatch",
                    kHeader + "user_pref(\"content.maxtextrun\", 1);\nuser_pref(\"ui.submenuDelay\", 65000);\n",
                    "user_pref(\"content.maxtextrun\", true);\r\nuser_pref(\"ui.submenuDelay\", \"65000\");", "", {}},
        // A line that holds more than the statement stays.
        CleanupCase{"ALineWithTwoStatementsStays",
                    kHeader + kMaxTextRun + " user_pref(\"browser.startup.homepage\", \"about:blank\");\n",
                    kSlowUserJs, kFastUserJs, {}},
        CleanupCase{"ALineWithACommentBeforeTheStatementStays", kHeader + "/* mine */ " + kMaxTextRun + "\n",
                    kSlowUserJs, kFastUserJs, {}},
        CleanupCase{"AStatementOverTwoLinesStays", kHeader + "user_pref(\"content.maxtextrun\",\n  8191);\n",
                    kSlowUserJs, kFastUserJs, {}},
        CleanupCase{"ALineWhoseCommentGoesOnStays", kHeader + kMaxTextRun + " /* a\n b */\n", kSlowUserJs,
                    kFastUserJs, {}},
        // What Didezuv may skip: a line of prefs.js stays, an old user.js
        // gives nothing, a new one may give it.
        CleanupCase{"APrefsJsLineThatAnErrorSkipsStays",
                    kHeader + "user_pref(\"browser.startup.homepage\", \"about:blank\")\n" + kMaxTextRun + "\n",
                    kSlowUserJs, kFastUserJs, {}},
        CleanupCase{"AnUnsureLastOldStatementGivesNothing", kHeader + kMaxTextRun + "\n",
                    kMaxTextRun + "\r\npref(\"content.maxtextrun\", 8191);", "", {}},
        CleanupCase{"AnUnsureNewStatementMayGiveIt", kHeader + kMaxTextRun + "\n", kSlowUserJs,
                    kFastUserJs + "\r\npref(\"content.maxtextrun\", 1);", {}},
        CleanupCase{"ANulMayEndAnUnsureNameOfTheNewUserJs", kHeader + kMaxTextRun + "\n", kSlowUserJs,
                    kFastUserJs + "\r\nuser_pref(\"content.maxtextrun\\x00.x\", 1);", {}},
        CleanupCase{"AnOldUserJsNotSurelyReadToItsEndGivesNothing", kHeader + kMaxTextRun + "\n",
                    kMaxTextRun + "\r\nuser_pref(\"browser.startup.homepage\", 1;", "", {}},
        CleanupCase{"ANewUserJsNotSurelyReadToItsEndMayGiveAnything", kStoredAfterSlow, kSlowUserJs,
                    "user_pref(\"browser.startup.homepage\", 1;", {}},
        CleanupCase{"PrefsJsLinesAfterANulStay", kHeader + kMaxTextRun + "\n" + std::string(1, '\0') + "\n" +
                                                     kMaxTextRun + "\n",
                    kSlowUserJs, kFastUserJs, {kMaxTextRun}},
        // Nothing leaves: the text comes back as it was, byte for byte.
        CleanupCase{"NothingLeavesWhenUserJsStaysTheSame", kStoredAfterSlow, kSlowUserJs, kSlowUserJs, {}},
        CleanupCase{"NothingLeavesAnEmptyPrefsJs", "", kSlowUserJs, "", {}}));

// The tweak marker's value is nothing Didezuv can hold: its line (a quoted
// one, as a user might have made it) stays although the name is ours.
TEST(PrefsJsTest, TheTweakMarkerLineStays) {
    const std::string stored = kHeader + "user_pref(\"didezuv.zephrix.misctweak\", \"1:0:1:0:0:0:65000\");\n";
    const Cleanup cleanup = CleanedByValue(stored, kSlowUserJs, "");
    EXPECT_TRUE(cleanup.removedLines.empty());
    EXPECT_EQ(cleanup.bytes, stored);
}

TEST(PrefsJsTest, OwnPreferencesAreTheCatalogAndTheMarkers) {
    for (const char* name : {"content.maxtextrun", "browser.cache.memory.capacity", "ui.submenuDelay",
                             "config.trim_on_minimize", "didezuv.zephrix.speedmode", "didezuv.zephrix.misctweak"}) {
        EXPECT_TRUE(IsOwnPreference(name)) << name;
    }
    for (const char* name : {"browser.startup.homepage", "content.maxtextrun2", "Content.maxtextrun", ""}) {
        EXPECT_FALSE(IsOwnPreference(name)) << name;
    }
}

// A malformed prefs.js: an error that skips to the next `;`, CR LF line
// ends, two statements on a line, a string that runs on over the line end
// and holds a `;` (so that where reading goes on after it is not sure).
// Only the lines Didezuv surely applies alone leave (a CR LF line with its
// CR); everything else keeps its bytes.
TEST(PrefsJsTest, AMalformedFileKeepsEveryByteThatIsNotALineOfOurs) {
    const std::string head = "\xEF\xBB\xBFgarbage\n" + kMaxTextRun + "\r\n";
    const std::string leaving = kMaxTextRun + "\r\n";
    const std::string tail = kMaxTextRun + " user_pref(\"x\", 1);\n" + "user_pref(\"unclosed, 8191);\n" + kMaxTextRun +
                             "\n" + kMaxTextRun;
    const Cleanup cleanup = CleanedByValue(head + leaving + tail, kSlowUserJs, kFastUserJs);
    EXPECT_EQ(cleanup.removedLines, std::vector<std::string>{kMaxTextRun});
    EXPECT_EQ(cleanup.bytes, head + tail);
}

// The last line, without a line end, leaves as well.
TEST(PrefsJsTest, TheLastLineWithoutALineEndLeaves) {
    const Cleanup cleanup = CleanedByValue(kHeader + kMaxTextRun, kSlowUserJs, kFastUserJs);
    EXPECT_EQ(cleanup.removedLines, std::vector<std::string>{kMaxTextRun});
    EXPECT_EQ(cleanup.bytes, kHeader);
}

// A huge prefs.js (40 MB of the user's own lines) with one line of ours in
// the middle: that line leaves, the rest is the same text.
TEST(PrefsJsTest, AHugeFileLosesOnlyTheLineOfOurs) {
    std::string half;
    for (int i = 0; half.size() < 20u * 1024 * 1024; ++i) {
        half += "user_pref(\"extensions.item" + std::to_string(i) + ".setting\", \"value \\\"" + std::to_string(i) +
                "\\\"\");\n";
    }
    const std::string stored = kHeader + half + kMaxTextRun + "\n" + half;
    const Cleanup cleanup = CleanedByValue(stored, kSlowUserJs, kFastUserJs);
    EXPECT_EQ(cleanup.removedLines, std::vector<std::string>{kMaxTextRun});
    EXPECT_TRUE(cleanup.bytes == kHeader + half + half) << "the other lines changed";
}

}  // namespace
}  // namespace zephrix
