// Fuzzes ComposeMiscTweakBlock twice per input.
//
// 1. The input as any selection text: a text of fewer than seven fields
//    gives no block; any other gives eight preference lines ending in the
//    tweak marker with the text's state code, and the file composed around
//    it always reads back its own speed mode.
// 2. The input's first bytes as a choice from the window's alphabet (six
//    fields "true"/"false", a delay of 0 to 1200 or 65000): written, then
//    read, it gives the choices back.

#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"

namespace {

using namespace zephrix;

std::string Line(std::string_view name, std::string_view value) {
    return "user_pref(\"" + std::string(name) + "\", " + std::string(value) + ");\r\n";
}

void CheckAnyText(std::string_view text) {
    const std::vector<std::string_view> fields = SplitFields(text);
    const std::optional<std::string> block = ComposeMiscTweakBlock(text);
    ZEPHRIX_FUZZ_CHECK(block.has_value() == (fields.size() >= static_cast<std::size_t>(kTweakCount + 1)));
    if (!block) return;
    std::string expected;
    for (int i = 0; i < kTweakCount; ++i) {
        expected += Line(kTweakTable[static_cast<std::size_t>(i)].preference, fields[static_cast<std::size_t>(i)]);
    }
    expected += Line("ui.submenuDelay", fields[kTweakCount]);
    const std::string code = BuildTweakStateCode(text);
    expected += Line(kTweakMarkerKey, code);
    ZEPHRIX_FUZZ_CHECK(*block == expected);

    // Building again from the same text gives the same block: nothing accumulates.
    ZEPHRIX_FUZZ_CHECK(ComposeMiscTweakBlock(text) == expected);

    for (SpeedMode mode = kFast; mode <= kSlow; ++mode) {
        const std::string file = ComposeUserJs(mode, *block);
        ZEPHRIX_FUZZ_CHECK(FindMarkerValue(file, kSpeedModeKey, 1) == std::string(1, static_cast<char>('0' + mode)));
        if (code.find(kTweakMarkerKey) == std::string::npos) {
            ZEPHRIX_FUZZ_CHECK(FindMarkerValue(file, kTweakMarkerKey, kTweakStateCodeLength) ==
                               code.substr(0, kTweakStateCodeLength));
        }
    }
}

// Four bytes pick a choice of the window: the mode, the six boxes and the
// menu opening with its delay.
Choices WindowChoice(const std::uint8_t* data) {
    Choices choices;
    choices.speedMode = static_cast<SpeedMode>(data[0] % 3);
    for (int i = 0; i < kTweakCount; ++i) {
        choices.checkStates[static_cast<std::size_t>(i)] = ((data[1] >> i) & 1) != 0 ? kChecked : kUnchecked;
    }
    const int slot = (data[2] | (data[3] << 8)) % (kMaxMenuDelay - kMinMenuDelay + 2);
    choices.clickOnly = slot == kMaxMenuDelay - kMinMenuDelay + 1;
    choices.sliderValue = choices.clickOnly ? 0 : kMinMenuDelay + slot;
    return choices;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile file("user.js");
    CheckAnyText(fuzz::AsText(data, size));
    if (size >= 4) {
        const Choices choices = WindowChoice(data);
        const std::string selection = SelectionText(choices);
        ZEPHRIX_FUZZ_CHECK(selection.size() <= std::string_view("false:false:false:false:false:false:65000").size());
        fuzz::CheckWriteThenRead(choices, file);
    }
    return 0;
}
