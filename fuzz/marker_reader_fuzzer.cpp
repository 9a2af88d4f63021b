// Fuzzes one of the two marker readers of the preference file over any file
// content: ZEPHRIX_MARKER_SPEED_MODE selects the speed-mode marker, otherwise
// the tweak marker.
//
// Invariants: the value is the documented slice after the last key; the real
// file reader gives the same answer as the reader over bytes; the choices the
// window would show from the file are ones it can show; and those choices,
// written and read again, come back unchanged.

#include <string>
#include <string_view>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zephrix;
#ifdef ZEPHRIX_MARKER_SPEED_MODE
    constexpr std::string_view kKey = kSpeedModeKey;
    constexpr std::size_t kLength = 1;
#else
    constexpr std::string_view kKey = kTweakMarkerKey;
    constexpr std::size_t kLength = kTweakStateCodeLength;
#endif
    static fuzz::MemoryFile file("user.js");
    static fuzz::MemoryFile rewritten("user.js.new");
    const std::string_view content = fuzz::AsText(data, size);
    file.Set(content);

    const std::string value = FindMarkerValue(content, kKey, kLength);
    ZEPHRIX_FUZZ_CHECK(value.size() <= kLength);
    const std::size_t last = content.rfind(kKey);
    if (last == std::string_view::npos) {
        ZEPHRIX_FUZZ_CHECK(value.empty());
    } else {
        const std::size_t start = last + kKey.size() + 3;
        ZEPHRIX_FUZZ_CHECK(value == (start < content.size() ? content.substr(start, kLength) : std::string_view()));
    }

#ifdef ZEPHRIX_MARKER_SPEED_MODE
    const std::int16_t mode = ReadSpeedMode(file.Path());
    const bool digit = value.size() == 1 && value[0] >= '0' && value[0] <= '9';
    ZEPHRIX_FUZZ_CHECK(mode == (digit ? value[0] - '0' : 0));
    // The one-read reader gives what the reader of this marker gives.
    ZEPHRIX_FUZZ_CHECK(ReadSavedMarkers(file.Path()).speedMode == mode);
#else
    ZEPHRIX_FUZZ_CHECK(ReadTweakStateCode(file.Path()) == value);
    ZEPHRIX_FUZZ_CHECK(ReadSavedMarkers(file.Path()).tweakStateCode == value);
#endif

    const Choices shown = LoadSavedChoices(file.Path());
    ZEPHRIX_FUZZ_CHECK(fuzz::IsShowable(shown));
    fuzz::CheckWriteThenRead(shown, rewritten);
    return 0;
}
