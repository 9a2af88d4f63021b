#pragma once

// Shared helpers of the fuzz targets. A target checks invariants with
// ZEPHRIX_FUZZ_CHECK: a broken one prints what failed and aborts, which
// libFuzzer (and the corpus replay) report as a crash with the input.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "optimizer/preference_writer.h"
#include "optimizer/saved_choices.h"
#include "optimizer/saved_state_reader.h"
#include "optimizer/tweak_selection.h"

#define ZEPHRIX_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                                \
        if (!(condition)) {                                                                             \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);      \
            std::abort();                                                                               \
        }                                                                                               \
    } while (false)

namespace zephrix::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A file that lives in memory only, with a path the core's file readers can
// open (/proc/self/fd/N): the real readers run without touching the disk.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {
        ZEPHRIX_FUZZ_CHECK(fd_ >= 0);
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { ::close(fd_); }

    const std::string& Path() const { return path_; }

    void Set(std::string_view bytes) {
        ZEPHRIX_FUZZ_CHECK(::ftruncate(fd_, 0) == 0);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            ZEPHRIX_FUZZ_CHECK(written > 0);
            done += static_cast<std::size_t>(written);
        }
    }

private:
    int fd_;
    std::string path_;
};

// The check states as the file keeps them: a grayed box is stored as an
// unchecked one.
inline CheckStates AsStored(CheckStates states) {
    for (CheckState& state : states) {
        if (state != kChecked) state = kUnchecked;
    }
    return states;
}

// True when the choices are ones the window can show.
inline bool IsShowable(const Choices& choices) {
    if (!IsSpeedMode(choices.speedMode)) return false;
    for (const CheckState state : choices.checkStates) {
        if (state < kUnchecked || state > kGrayed) return false;
    }
    return choices.sliderValue >= kMinMenuDelay && choices.sliderValue <= kMaxMenuDelay;
}

// Writes the preference file for `choices` as Optimize composes it and reads
// it back both ways: from the bytes, and through the start-up readers from
// `file`. Both must give the choices back (grayed boxes as unchecked).
inline void CheckWriteThenRead(const Choices& choices, MemoryFile& file) {
    const std::optional<std::string> block = ComposeMiscTweakBlock(SelectionText(choices));
    ZEPHRIX_FUZZ_CHECK(block.has_value());
    const std::string written = ComposeUserJs(choices.speedMode, *block);

    const std::string digit = FindMarkerValue(written, kSpeedModeKey, 1);
    ZEPHRIX_FUZZ_CHECK(digit == std::string(1, static_cast<char>('0' + choices.speedMode)));
    const std::string code = FindMarkerValue(written, kTweakMarkerKey, kTweakStateCodeLength);
    ZEPHRIX_FUZZ_CHECK(code.size() == kTweakStateCodeLength);
    const DecodedTweaks decoded = DecodeTweakStateCode(code);
    ZEPHRIX_FUZZ_CHECK(decoded.count == kTweakCount + 1);
    ZEPHRIX_FUZZ_CHECK(decoded.selection.checkStates == AsStored(choices.checkStates));
    ZEPHRIX_FUZZ_CHECK(decoded.selection.clickOnly == choices.clickOnly);
    if (!choices.clickOnly) ZEPHRIX_FUZZ_CHECK(decoded.selection.menuDelay == choices.sliderValue);

    file.Set(written);
    Choices expected = choices;
    expected.checkStates = AsStored(choices.checkStates);
    if (expected.clickOnly) expected.sliderValue = DesignTimeChoices().sliderValue;
    ZEPHRIX_FUZZ_CHECK(LoadSavedChoices(file.Path()) == expected);
}

}  // namespace zephrix::fuzz
