// Fuzzes DecodeTweakStateCode with any code.
//
// Invariants: 0 to 7 items; decoded check states are 0, 1 or 2; a decoded
// menu opening is click-only exactly for the delay value 65000; the decoded
// items do not change when the code is cut to the fields they came from; a
// fully decoded selection, encoded again, decodes to itself (grayed boxes as
// unchecked).

#include <string>
#include <string_view>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zephrix;
    const std::string_view code = fuzz::AsText(data, size);
    const DecodedTweaks decoded = DecodeTweakStateCode(code);
    ZEPHRIX_FUZZ_CHECK(decoded.count >= 0 && decoded.count <= kTweakCount + 1);
    for (int item = 0; item < decoded.count && item < kTweakCount; ++item) {
        const CheckState state = decoded.selection.checkStates[static_cast<std::size_t>(item)];
        ZEPHRIX_FUZZ_CHECK(state >= kUnchecked && state <= kGrayed);
    }
    if (decoded.count == kTweakCount + 1 && decoded.selection.clickOnly) {
        ZEPHRIX_FUZZ_CHECK(decoded.selection.menuDelay == 0);
    }
    if (decoded.count == kTweakCount + 1 && !decoded.selection.clickOnly) {
        ZEPHRIX_FUZZ_CHECK(decoded.selection.menuDelay != kClickOnlyDelay);
    }

    // The same items come from the code cut after the last decoded field.
    const std::vector<std::string_view> fields = SplitFields(code);
    if (decoded.count > 0) {
        const std::string_view lastField = fields[static_cast<std::size_t>(decoded.count - 1)];
        const std::size_t end = static_cast<std::size_t>(lastField.data() + lastField.size() - code.data());
        const DecodedTweaks cut = DecodeTweakStateCode(code.substr(0, end));
        ZEPHRIX_FUZZ_CHECK(cut.count == decoded.count);
        ZEPHRIX_FUZZ_CHECK(cut.selection == decoded.selection);
    }

    if (decoded.count == kTweakCount + 1) {
        const TweakSelection& selection = decoded.selection;
        const std::string again = BuildTweakStateCode(
            BuildTweakValuesText(selection.checkStates) +
            BuildMenuDelayText(selection.clickOnly ? kClickOnlyDelay : selection.menuDelay));
        const DecodedTweaks redecoded = DecodeTweakStateCode(again);
        ZEPHRIX_FUZZ_CHECK(redecoded.count == kTweakCount + 1);
        ZEPHRIX_FUZZ_CHECK(redecoded.selection.checkStates == fuzz::AsStored(selection.checkStates));
        ZEPHRIX_FUZZ_CHECK(redecoded.selection.clickOnly == selection.clickOnly);
        ZEPHRIX_FUZZ_CHECK(redecoded.selection.menuDelay == selection.menuDelay);
    }
    return 0;
}
