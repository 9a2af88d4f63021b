// Every choice the window can make, written and read back, comes back whole.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "optimizer/preference_writer.h"
#include "optimizer/saved_choices.h"
#include "optimizer/saved_state_reader.h"

namespace zephrix {
namespace {

// The window's alphabet: three modes, six boxes checked or not, and menus
// opening on click or after a delay of 0 to 1200 ms. For each choice the
// selection text goes through the block builder into the composed file, and
// the markers read from that file decode to the same choice. No disk: the
// file's bytes are read exactly as the readers read a file.
TEST(RoundTripTest, EveryChoiceOfTheWindowIsReadBackFromTheWrittenFile) {
    int mismatches = 0;
    for (SpeedMode mode = kFast; mode <= kSlow; ++mode) {
        for (unsigned boxes = 0; boxes < (1u << kTweakCount); ++boxes) {
            for (std::int32_t delay = kMinMenuDelay; delay <= kMaxMenuDelay + 1; ++delay) {
                Choices choices;
                choices.speedMode = mode;
                for (int i = 0; i < kTweakCount; ++i) {
                    choices.checkStates[static_cast<std::size_t>(i)] = ((boxes >> i) & 1u) != 0 ? kChecked : kUnchecked;
                }
                choices.clickOnly = delay > kMaxMenuDelay;
                choices.sliderValue = choices.clickOnly ? 0 : delay;

                const std::string selection = SelectionText(choices);
                const std::optional<std::string> block = ComposeMiscTweakBlock(selection);
                ASSERT_TRUE(block.has_value()) << selection;
                const std::string file = ComposeUserJs(mode, *block);
                const std::string digit = FindMarkerValue(file, kSpeedModeKey, 1);
                const std::string code = FindMarkerValue(file, kTweakMarkerKey, kTweakStateCodeLength);
                const DecodedTweaks decoded = DecodeTweakStateCode(code);

                const bool same = digit == std::to_string(mode) && code.size() == kTweakStateCodeLength &&
                                  decoded.count == kTweakCount + 1 &&
                                  decoded.selection.checkStates == choices.checkStates &&
                                  decoded.selection.clickOnly == choices.clickOnly &&
                                  (choices.clickOnly || decoded.selection.menuDelay == choices.sliderValue);
                if (!same && ++mismatches <= 5) {
                    ADD_FAILURE() << "mode " << mode << ", selection " << selection << ": read back digit '" << digit
                                  << "', code '" << code << "', " << decoded.count << " items";
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A grayed box is stored as an unchecked one, so it reads back unchecked; the
// rest of the choice is unaffected.
TEST(RoundTripTest, AGrayedBoxReadsBackUnchecked) {
    Choices choices;
    choices.checkStates = {kGrayed, kChecked, kGrayed, kGrayed, kUnchecked, kChecked};
    choices.clickOnly = false;
    choices.sliderValue = 700;
    const std::optional<std::string> block = ComposeMiscTweakBlock(SelectionText(choices));
    ASSERT_TRUE(block.has_value());
    const DecodedTweaks decoded = DecodeTweakStateCode(
        FindMarkerValue(ComposeUserJs(kMedium, *block), kTweakMarkerKey, kTweakStateCodeLength));
    ASSERT_EQ(decoded.count, kTweakCount + 1);
    EXPECT_EQ(decoded.selection.checkStates, (CheckStates{kUnchecked, kChecked, kUnchecked, kUnchecked, kUnchecked, kChecked}));
    EXPECT_FALSE(decoded.selection.clickOnly);
    EXPECT_EQ(decoded.selection.menuDelay, 700);
}

}  // namespace
}  // namespace zephrix
