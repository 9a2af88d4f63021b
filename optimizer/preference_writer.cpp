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

bool Done(WriteResult result) { return result != WriteResult::kFailed; }

}  // namespace

std::string SpeedProfileBlock(SpeedMode mode) {
    return Block(SpeedModeSettings(mode));
}

std::string SpeedModeMarker(SpeedMode mode) {
    return PreferenceText(kSpeedModeKey, std::to_string(mode));
}

std::string ComposeUserJs(SpeedMode mode, std::string_view miscBlock) {
    std::string bytes = SpeedProfileBlock(mode);
    bytes += miscBlock;
    bytes += SpeedModeMarker(mode);
    return bytes;
}

WriteResult WritePreferenceFile(std::int32_t mode, const std::string& path, std::string_view miscBlock,
                                Failure* failure, ProfileChange* change, WriteOptions options) {
    if (!IsSpeedMode(mode)) {
        Report(failure, FailureKind::kUsage, "Unknown speed mode " + std::to_string(mode), {},
               "only 0 (Fast), 1 (Medium) and 2 (Slow) exist");
        return WriteResult::kFailed;
    }
    ChangeRequest request;
    request.kind = ChangeKind::kOptimize;
    request.newUserJs = ComposeUserJs(static_cast<SpeedMode>(mode), miscBlock);
    request.force = options.force;
    request.overwriteUnread = options.overwriteUnread;
    ProfileChange ignored;
    const WriteResult result = ChangeProfile(path, request, change != nullptr ? *change : ignored, failure);
    if (result != WriteResult::kFailed) ProcessPendingMessages();
    return result;
}

bool WriteFastProfile(std::string path, Failure* failure) {
    return Done(WritePreferenceFile(kFast, path, miscTweakBlock, failure));
}
bool WriteMediumProfile(std::string path, Failure* failure) {
    return Done(WritePreferenceFile(kMedium, path, miscTweakBlock, failure));
}
bool WriteSlowProfile(std::string path, Failure* failure) {
    return Done(WritePreferenceFile(kSlow, path, miscTweakBlock, failure));
}

bool ApplySpeedMode(std::int32_t mode, Failure* failure, ProfileChange* change, WriteOptions options) {
    // The profile is located anew for every write, also for a mode that is
    // then refused.
    LocatedProfile profile;
    Failure notLocated;
    if (!LocateProfile(profile, &notLocated) && IsSpeedMode(mode)) {
        // Never a preference file in the Didezuv folder itself, nor in a
        // profile that a bad entry names. The user is shown the folder that
        // was searched (or profiles.ini), not a path with an empty profile.
        if (failure != nullptr) *failure = notLocated;
        Explain(failure, "Could not write user.js", profile.didezuvFolder);
        return false;
    }
    // Run by the superuser, never into a profile of another user than the
    // one it acts for: the file would be the superuser's.
    if (Failure whose; IsSpeedMode(mode) && !platform::FolderIsOfCurrentUser(profile.folder, &whose)) {
        if (failure != nullptr) *failure = whose;
        Explain(failure, "Could not write user.js", profile.folder);
        return false;
    }
    // A copy: a handler that runs nested inside the write may build a new block.
    const std::string block = miscTweakBlock;
    return Done(WritePreferenceFile(mode, profile.preferenceFile, block, failure, change, options));
}

}  // namespace zephrix
