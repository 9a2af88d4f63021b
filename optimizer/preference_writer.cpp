#include "optimizer/preference_writer.h"

#include <utility>

#include "optimizer/pending_messages.h"
#include "optimizer/preference_catalog.h"
#include "optimizer/profile_locator.h"
#include "platform/platform.h"

namespace zephrix {
namespace {

std::string Block(std::span<const PreferenceSetting> lines) {
    std::string text;
    for (const PreferenceSetting& line : lines) text += PreferenceLine(line.name, line.value);
    return text;
}

bool WriteProfile(SpeedMode mode, const std::string& path, Failure* failure) {
    const std::string bytes = ComposePreferenceFile(mode);
    // A file that already holds exactly these bytes is left alone, its
    // modification time included; a file that cannot be read is written.
    std::string current;
    if (platform::ReadWholeFile(path, current, nullptr) && current == bytes) {
        ProcessPendingMessages();
        return true;
    }
    std::string reason;
    if (!platform::ReplaceFileWithBytes(path, bytes, &reason)) {
        Report(failure, "Could not write the preference file", path, std::move(reason));
        return false;
    }
    ProcessPendingMessages();
    return true;
}

}  // namespace

std::string SpeedProfileBlock(SpeedMode mode) {
    return Block(SpeedModeSettings(mode));
}

std::string SpeedModeMarker(SpeedMode mode) {
    return PreferenceText(kSpeedModeKey, std::to_string(mode));
}

std::string ComposePreferenceFile(SpeedMode mode) {
    return SpeedProfileBlock(mode) + miscTweakBlock + SpeedModeMarker(mode);
}

bool WriteFastProfile(std::string path, Failure* failure) { return WriteProfile(kFast, path, failure); }
bool WriteMediumProfile(std::string path, Failure* failure) { return WriteProfile(kMedium, path, failure); }
bool WriteSlowProfile(std::string path, Failure* failure) { return WriteProfile(kSlow, path, failure); }

bool ApplySpeedMode(std::int32_t mode, Failure* failure) {
    // The profile is located anew for every write, also for a mode that is
    // then refused.
    const std::string profile = GetDefaultProfilePath();
    const std::string path = PreferenceFilePathFor(profile);
    if (mode < kFast || mode > kSlow) {
        Report(failure, "Unknown speed mode " + std::to_string(mode), {}, "only 0 (Fast), 1 (Medium) and 2 (Slow) exist");
        return false;
    }
    if (profile.empty()) {
        // Never a preference file in the Didezuv folder itself. The user is
        // shown the folder that was searched, not a path with an empty
        // profile in it.
        Report(failure, "Could not write the preference file", DidezuvFolderPath(), MissingProfileReason());
        return false;
    }
    switch (mode) {
        case kFast: return WriteFastProfile(path, failure);
        case kMedium: return WriteMediumProfile(path, failure);
        default: return WriteSlowProfile(path, failure);
    }
}

}  // namespace zephrix
