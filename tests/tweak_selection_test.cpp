/*
 * Checks the text pieces that turn the Misc tab's settings into preference lines.
 * BuildTweakValuesText and BuildMenuDelayText make the colon-separated selection, and
 * ComposeMiscTweakBlock turns a selection into eight preference lines. The expected blocks show
 * how each field is encoded: "true" becomes "1:", "false" becomes "0:", and any other field is
 * left-padded with zeros to five characters. All the encoded fields are joined with nothing
 * between them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "optimizer/tweak_selection.h"

namespace zephrix {
namespace {

// The value goes in as it stands, so every value here is a bare word or number, and each line ends
// in CRLF.
std::string Line(const std::string& name, const std::string& value) {
    return "user_pref(\"" + name + "\", " + value + ");\r\n";
}

// The eight lines come in a fixed order: the six checkbox preferences, then the delay, then the
// encoded code. v0 to v5 and the delay are the selection's raw fields.
std::string ExpectedBlock(const std::string& v0, const std::string& v1, const std::string& v2, const std::string& v3,
                          const std::string& v4, const std::string& v5, const std::string& delay,
                          const std::string& code) {
    return Line("browser.blink_allowed", v0) + Line("browser.xul.error_pages.enabled", v1) +
           Line("browser.urlbar.autoFill", v2) + Line("browser.urlbar.hideGoButton", v3) +
           Line("browser.cache.disk_cache_ssl", v4) + Line("config.trim_on_minimize", v5) +
           Line("ui.submenuDelay", delay) + Line("didezuv.zephrix.misctweak", code);
}

// With state 0, rows 0 and 3 give "true" and the other rows give "false". Tracing {0,0,1,1,0,0}
// row by row gives true, false, true, false, false, false.
TEST(TweakValuesTextTest, FollowsTheTweakTableWithInvertedRows0And3) {
    EXPECT_EQ(BuildTweakValuesText({0, 0, 1, 1, 0, 0}), "true:false:true:false:false:false");
    EXPECT_EQ(BuildTweakValuesText({1, 1, 1, 1, 1, 1}), "false:true:true:false:true:true");
    EXPECT_EQ(BuildTweakValuesText({0, 0, 0, 0, 0, 0}), "true:false:false:true:false:false");
    EXPECT_EQ(BuildTweakValuesText({2, 2, 2, 2, 2, 2}), BuildTweakValuesText({0, 0, 0, 0, 0, 0}))
        << "a grayed box counts as unchecked";
}

// The number is neither padded nor clamped, and a negative value keeps its minus sign.
TEST(MenuDelayTextTest, IsAColonAndThePlainNumber) {
    EXPECT_EQ(BuildMenuDelayText(65000), ":65000");
    EXPECT_EQ(BuildMenuDelayText(250), ":250");
    EXPECT_EQ(BuildMenuDelayText(0), ":0");
    EXPECT_EQ(BuildMenuDelayText(-5), ":-5");
}

struct BlockCase {
    const char* name;
    const char* selection;
    std::string expectedBlock;
};

class MiscTweakBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(MiscTweakBlockTest, BuildsTheEightLines) {
    // The selection is seven or more fields split on ':'. The first six fields are the checkboxes
    // and the seventh is the delay.
    const std::optional<std::string> block = ComposeMiscTweakBlock(GetParam().selection);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(*block, GetParam().expectedBlock);
    const std::string first = *block;
    // Building a second time must give the same block, so the compose step may not depend on
    // earlier calls.
    EXPECT_EQ(ComposeMiscTweakBlock(GetParam().selection), first) << "building twice gives the same block";
}

// In the AllCheckedDelay250 case the delay 250 is padded to "00250", so the code is "1:" "0:"...
// giving "0:1:1:0:1:1:00250". In CaseMattersAndLongDelay, "TRUE" pads to "0TRUE", "False" already
// has five characters, and "123456" is longer than five so it is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Selections, MiscTweakBlockTest,
    ::testing::Values(
        BlockCase{"DesignTime", "true:false:true:false:false:false:65000",
                  ExpectedBlock("true", "false", "true", "false", "false", "false", "65000", "1:0:1:0:0:0:65000")},
        BlockCase{"AllCheckedDelay250", "false:true:true:false:true:true:250",
                  ExpectedBlock("false", "true", "true", "false", "true", "true", "250", "0:1:1:0:1:1:00250")},
        BlockCase{"NoneCheckedDelay0", "true:false:false:true:false:false:0",
                  ExpectedBlock("true", "false", "false", "true", "false", "false", "0", "1:0:0:1:0:0:00000")},
        // Only the exact lowercase words count; other fields are padded like a delay.
        BlockCase{"CaseMattersAndLongDelay", "TRUE:False:true:false:false:false:123456",
                  ExpectedBlock("TRUE", "False", "true", "false", "false", "false", "123456",
                                "0TRUEFalse1:0:0:0:123456")},
        // An eighth field is encoded but gets no line of its own.
        BlockCase{"EighthFieldEncodedOnly", "true:false:true:false:false:false:65000:7",
                  ExpectedBlock("true", "false", "true", "false", "false", "false", "65000", "1:0:1:0:0:0:6500000007")},
        // Empty fields are kept.
        BlockCase{"EmptyFieldsKept", "true::true:false:false:false:",
                  ExpectedBlock("true", "", "true", "false", "false", "false", "", "1:000001:0:0:0:00000")}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// What BuildMiscTweakBlock does with the result (a failed build keeps the
// last block) is tested with the writers that take it from there.
TEST(MiscTweakBlockTest, TooFewFieldsGiveNoBlock) {
    // An empty text, six fields and three fields all have fewer than seven fields, and each gives
    // no block.
    for (const char* bad : {"", "true:false:true:false:false:false", "a:b:c"}) {
        EXPECT_EQ(ComposeMiscTweakBlock(bad), std::nullopt) << '"' << bad << '"';
    }
    // Seven fields is the smallest count that builds a block.
    EXPECT_TRUE(ComposeMiscTweakBlock("true:false:true:false:false:false:65000").has_value());
}

// An empty text gives no fields at all, not one empty field. Each ':' adds a field, so ":" gives
// two empty fields and "a::b" gives three.
TEST(SplitFieldsTest, KeepsEmptyFieldsAndGivesNoneForAnEmptyText) {
    EXPECT_TRUE(SplitFields("").empty());
    EXPECT_EQ(SplitFields(":").size(), 2u);
    EXPECT_EQ(SplitFields("a::b").size(), 3u);
    EXPECT_EQ(SplitFields("a::b")[1], "");
}

}  // namespace
}  // namespace zephrix
