/*
 * Tests the readers of the saved markers in user.js: decoding the tweak-state code item by item,
 * finding the text after a marker key, and reading the speed mode and tweak code back from
 * profiles written in a temporary appdata tree. Further tests cover the defaults for a missing
 * file or marker, when the pending-messages hook may run, clamping of hand-edited values, refusal
 * of FIFOs and folders, and a file replaced during a read, where the choices must all come from
 * one file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>

#include "optimizer/pending_messages.h"
#include "optimizer/preference_writer.h"
#include "optimizer/profile_locator.h"
#include "optimizer/saved_choices.h"
#include "optimizer/saved_state_reader.h"
#include "platform/platform.h"
#include "test_support.h"

namespace zephrix {
namespace {

using test::AppdataTree;

// One row of the decoding table: the code text, how many leading items decode, and the states,
// click-only flag and delay expected for them.
struct DecodeCase {
    const char* name;
    const char* code;
    int count;
    CheckStates states;  // the first `count` items count
    bool clickOnly;
    std::int32_t delay;
};

class DecodeTweakStateCodeTest : public ::testing::TestWithParam<DecodeCase> {};

// count is the number of leading fields decoded before the first bad one; click-only is checked
// only when all seven fields decode, and the delay only when it is not click-only.
TEST_P(DecodeTweakStateCodeTest, DecodesTheLeadingItems) {
    const DecodeCase& c = GetParam();
    const DecodedTweaks decoded = DecodeTweakStateCode(c.code);
    ASSERT_EQ(decoded.count, c.count) << c.code;
    for (int k = 0; k < c.count && k < kTweakCount; ++k) {
        EXPECT_EQ(decoded.selection.checkStates[static_cast<std::size_t>(k)], c.states[static_cast<std::size_t>(k)])
            << c.code << " item " << k;
    }
    if (c.count == 7) {
        EXPECT_EQ(decoded.selection.clickOnly, c.clickOnly) << c.code;
        if (!c.clickOnly) {
            EXPECT_EQ(decoded.selection.menuDelay, c.delay) << c.code;
        }
    }
}

// The rows show items 0 and 3 stored inverted: "1:0:1:0:0:0" decodes to {0,0,1,1,0,0}, and a 2 in
// either place ends decoding, while other items accept 2 as grayed. The delay field must be
// exactly five digits: text after them is ignored, but four or six digits stop decoding at six
// items.
INSTANTIATE_TEST_SUITE_P(
    Codes, DecodeTweakStateCodeTest,
    ::testing::Values(DecodeCase{"DesignTime", "1:0:1:0:0:0:65000", 7, {0, 0, 1, 1, 0, 0}, true, 0},
                      DecodeCase{"AllCheckedDelay250", "0:1:1:0:1:1:00250", 7, {1, 1, 1, 1, 1, 1}, false, 250},
                      DecodeCase{"NoneCheckedDelay0", "1:0:0:1:0:0:00000", 7, {0, 0, 0, 0, 0, 0}, false, 0},
                      DecodeCase{"TrailingTextAfterDelay", "1:0:1:0:0:0:00000xyz", 7, {0, 0, 1, 1, 0, 0}, false, 0},
                      DecodeCase{"ShortDelayField", "1:0:1:0:0:0:0000", 6, {0, 0, 1, 1, 0, 0}, true, 0},
                      DecodeCase{"LongDelayField", "1:0:1:0:0:0:000000", 6, {0, 0, 1, 1, 0, 0}, true, 0},
                      DecodeCase{"DelayNotANumber", "1:0:1:0:0:0:250);", 6, {0, 0, 1, 1, 0, 0}, true, 0},
                      DecodeCase{"DelayAtSliderEnd", "1:0:1:0:0:0:01200", 7, {0, 0, 1, 1, 0, 0}, false, 1200},
                      DecodeCase{"GrayedBoxes", "1:2:2:0:2:2:65000", 7, {0, 2, 2, 1, 2, 2}, true, 0},
                      DecodeCase{"InvertedRowOutOfRange", "2:0:1:0:0:0:65000", 0, {}, true, 0},
                      DecodeCase{"ItemThreeOutOfRange", "1:0:1:2:0:0:65000", 3, {0, 0, 1}, true, 0},
                      DecodeCase{"ItemThreeNotANumber", "1:0:1:x:0:0:65000", 3, {0, 0, 1}, true, 0},
                      DecodeCase{"NoDelayField", "1:0:1:0:0:0", 6, {0, 0, 1, 1, 0, 0}, true, 0},
                      DecodeCase{"ThreeItems", "1:0:1", 3, {0, 0, 1}, true, 0},
                      DecodeCase{"LeadingQuote", "\"1:0:1:0:0:0:6500", 0, {}, true, 0},
                      DecodeCase{"Empty", "", 0, {}, true, 0},
                      DecodeCase{"ExtraFields", "1:0:1:0:0:0:65000:9:9", 7, {0, 0, 1, 1, 0, 0}, true, 0},
                      DecodeCase{"FirstItemTooBig", "99999:0:1:0:0:0:65000", 0, {}, true, 0}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// The value is up to n characters after the last match of the key, its closing quote, a comma and
// a space; the key must match in case.
TEST(FindMarkerValueTest, TakesTheCharactersAfterTheLastKey) {
    const std::string key = "didezuv.zephrix.speedmode";
    EXPECT_EQ(FindMarkerValue("user_pref(\"didezuv.zephrix.speedmode\", 1);", key, 1), "1");
    EXPECT_EQ(FindMarkerValue("user_pref(\"didezuv.zephrix.speedmode\", 1);\r\nuser_pref(\"didezuv.zephrix.speedmode\", 2);",
                              key, 1),
              "2");
    EXPECT_EQ(FindMarkerValue("user_pref(\"didezuv.zephrix.speedmode\", ", key, 1), "") << "nothing after the space";
    EXPECT_EQ(FindMarkerValue("user_pref(\"DIDEZUV.zephrix.speedmode\", 1);", key, 1), "") << "case matters";
    EXPECT_EQ(FindMarkerValue("didezuv.zephrix.misctweak\", 1:0:1", "didezuv.zephrix.misctweak", 17), "1:0:1")
        << "fewer characters when the text ends sooner";
}

TEST(ReadersTest, ReadBackWhatTheWriterStored) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    // The selection's flags come back as 0 and 1 in order, the delay 250 is padded to 00250, and
    // kSlow reads back as the digit 2.
    ASSERT_TRUE(BuildMiscTweakBlock("false:true:true:false:true:true:250"));
    ASSERT_TRUE(ApplySpeedMode(kSlow));
    EXPECT_EQ(ReadSpeedMode(userJs.string()), 2);
    EXPECT_EQ(ReadTweakStateCode(userJs.string()), "0:1:1:0:1:1:00250");
}

TEST(ReadersTest, WriteThenReadGivesTheChoicesBackForEveryMode) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    // Each pass overwrites the profile, so the read reflects only the latest write; the cases
    // cover click-only and both slider ends, 0 and 1200.
    for (SpeedMode mode : {kFast, kMedium, kSlow}) {
        for (const Choices& choices :
             {Choices{mode, {0, 0, 1, 1, 0, 0}, true, 0}, Choices{mode, {1, 1, 1, 1, 1, 1}, false, 250},
              Choices{mode, {0, 0, 0, 0, 0, 0}, false, 0}, Choices{mode, {1, 0, 1, 0, 1, 0}, false, 1200}}) {
            ASSERT_TRUE(BuildMiscTweakBlock(SelectionText(choices)));
            ASSERT_TRUE(ApplySpeedMode(mode));
            EXPECT_EQ(LoadSavedChoices(userJs.string()), choices) << SelectionText(choices) << " mode " << mode;
        }
    }
}

TEST(ReadersTest, MissingFileOrMarkerGivesTheDefaults) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    Failure failure;
    // A missing file gives 0 with a reason, an empty code and the design-time choices.
    EXPECT_EQ(ReadSpeedMode(userJs.string(), &failure), 0);
    EXPECT_FALSE(failure.reason.empty());
    EXPECT_EQ(ReadTweakStateCode(userJs.string()), "");
    EXPECT_EQ(LoadSavedChoices(userJs.string()), DesignTimeChoices());

    test::WriteBytes(userJs, "user_pref(\"didezuv.zephrix.speedmode\", \"2\");\r\n"
                             "user_pref(\"didezuv.zephrix.misctweak\", \"1:0:1:0:0:0:65000\");");
    // A quote stands where the digit should be, and a tweak code starting with a quote decodes no
    // items, as in the LeadingQuote row.
    EXPECT_EQ(ReadSpeedMode(userJs.string()), 0) << "a quoted value is no digit";
    EXPECT_EQ(DecodeTweakStateCode(ReadTweakStateCode(userJs.string())).count, 0);
}

TEST(ReadersTest, PendingMessagesAreProcessedOnlyOnTheNormalPath) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    int calls = 0;
    // The hook runs only when a reader ends without failure: a missing file or a non-digit value
    // leaves the count alone, while a file without the key adds one per reader.
    SetPendingMessagesHook([&] { ++calls; });
    ReadSpeedMode(userJs.string());
    ReadTweakStateCode(userJs.string());
    EXPECT_EQ(calls, 0) << "a missing file is a failure";
    test::WriteBytes(userJs, "no markers here");
    ReadSpeedMode(userJs.string());
    ReadTweakStateCode(userJs.string());
    EXPECT_EQ(calls, 2) << "a file without the key is no failure";
    test::WriteBytes(userJs, "user_pref(\"didezuv.zephrix.speedmode\", x);");
    ReadSpeedMode(userJs.string());
    EXPECT_EQ(calls, 2) << "a character that is no digit is a failure";
    SetPendingMessagesHook(nullptr);
}

TEST(SavedChoicesTest, HandEditedValuesAreMadeUsable) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    test::WriteBytes(userJs, "user_pref(\"didezuv.zephrix.misctweak\", 0:1:1:0:1:1:05000);\r\n"
                             "user_pref(\"didezuv.zephrix.speedmode\", 7);");
    // ReadSpeedMode passes any digit through, but LoadSavedChoices turns the mode 7 into kFast and
    // clamps the delay 5000 to the slider's maximum of 1200.
    EXPECT_EQ(ReadSpeedMode(userJs.string()), 7) << "the reader returns any digit";
    const Choices choices = LoadSavedChoices(userJs.string());
    EXPECT_EQ(choices.speedMode, kFast);
    EXPECT_FALSE(choices.clickOnly);
    EXPECT_EQ(choices.sliderValue, 1200) << "a delay beyond the slider is clamped";

    // Decoding stops at the x, so only items 0 and 1 come from the file: 0:1 gives {1,1}, while
    // items 2 to 5 and click-only come out as {1,1,0,0} and true without being read from the code.
    test::WriteBytes(userJs, "user_pref(\"didezuv.zephrix.misctweak\", 0:1:x:0:1:1:00250);");
    const Choices partial = LoadSavedChoices(userJs.string());
    EXPECT_EQ(partial.checkStates, (CheckStates{1, 1, 1, 1, 0, 0})) << "items 0 and 1 only";
    EXPECT_TRUE(partial.clickOnly);
}

#ifndef _WIN32
TEST(ReadersTest, AFifoOrFolderIsRefusedWithoutWaiting) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    // Opening a FIFO for reading waits for a writer, so a reader that opened it before checking
    // its type would hang here instead of refusing at once.
    ASSERT_EQ(::mkfifo(userJs.c_str(), 0644), 0);
    Failure failure;
    EXPECT_EQ(ReadSpeedMode(userJs.string(), &failure), 0);
    EXPECT_EQ(failure.reason, "Not a regular file");
    EXPECT_EQ(ReadTweakStateCode(userJs.string()), "");

    // profiles.ini gets the same treatment, first as a FIFO, then as a folder; either way no
    // default profile path is found.
    const auto ini = tree.DidezuvFolder() / "profiles.ini";
    test::fs::remove(ini);
    ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
    EXPECT_EQ(GetDefaultProfilePath(), "");
    test::fs::remove(ini);
    test::fs::create_directory(ini);
    EXPECT_EQ(GetDefaultProfilePath(), "");
}
#endif

TEST(ReadersTest, TheLaterOfTwoKeysWins) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    // Each key is read from its own last occurrence, even when the two keys are interleaved.
    test::WriteBytes(userJs,
                     "user_pref(\"didezuv.zephrix.misctweak\", 1:0:1:0:0:0:65000);\r\n"
                     "user_pref(\"didezuv.zephrix.speedmode\", 1);\r\n"
                     "user_pref(\"didezuv.zephrix.misctweak\", 0:1:1:0:1:1:00250);\r\n"
                     "user_pref(\"didezuv.zephrix.speedmode\", 2);");
    EXPECT_EQ(ReadSpeedMode(userJs.string()), 2);
    EXPECT_EQ(ReadTweakStateCode(userJs.string()), "0:1:1:0:1:1:00250");
}

// Another process replaces user.js while the saved choices are read (here at
// the one moment the reader lets others run): the choices shown are the old
// file's or the new file's, never one file's speed mode with the other's
// tweaks.
TEST(ReadersTest, AFileReplacedDuringTheReadNeverMixesTwoFilesChoices) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    Choices first;
    first.speedMode = kSlow;
    first.checkStates = {kChecked, kChecked, kUnchecked, kUnchecked, kChecked, kChecked};
    first.clickOnly = false;
    first.sliderValue = 300;
    Choices second = DesignTimeChoices();
    second.speedMode = kMedium;
    // Composes a user.js's exact bytes for a choice without touching disk; value_or keeps the
    // lambda returning text if composing fails, which the EXPECT has already reported.
    const auto fileFor = [](const Choices& choices) {
        const std::optional<std::string> block = ComposeMiscTweakBlock(SelectionText(choices));
        EXPECT_TRUE(block.has_value());
        return ComposeUserJs(choices.speedMode, block.value_or(""));
    };
    const std::string firstFile = fileFor(first);
    const std::string secondFile = fileFor(second);

    test::WriteBytes(userJs, firstFile);
    int replacements = 0;
    // Only the first hook call replaces the file, so a reader that let others run more than once
    // would see the second file on later reads.
    SetPendingMessagesHook([&] {
        if (replacements++ == 0) {
            ASSERT_TRUE(platform::ReplaceFileWithBytes(userJs.string(), secondFile, nullptr));
        }
    });
    const Choices shown = LoadSavedChoices(userJs.string());
    SetPendingMessagesHook(nullptr);
    // One call shows LoadSavedChoices read the file once, so the mode and the tweaks come from the
    // same bytes.
    EXPECT_EQ(replacements, 1) << "one read, so others run once";
    EXPECT_TRUE(shown == first || shown == second) << "mode " << shown.speedMode << " with tweaks "
                                                   << SelectionText(shown);

    // The same through the one-read reader itself.
    test::WriteBytes(userJs, firstFile);
    replacements = 0;
    SetPendingMessagesHook([&] {
        if (replacements++ == 0) {
            ASSERT_TRUE(platform::ReplaceFileWithBytes(userJs.string(), secondFile, nullptr));
        }
    });
    // The replacement happens after ReadSavedMarkers' single read, so the markers are still the
    // first file's: kSlow and its tweak code.
    const SavedMarkers markers = ReadSavedMarkers(userJs.string());
    SetPendingMessagesHook(nullptr);
    EXPECT_EQ(markers.speedMode, kSlow);
    EXPECT_EQ(markers.tweakStateCode, FindMarkerValue(firstFile, kTweakMarkerKey, kTweakStateCodeLength));
}

}  // namespace
}  // namespace zephrix
