#include "cli/session.h"

#include <ostream>

#include "cli/json_output.h"
#include "optimizer/preference_format.h"
#include "optimizer/profile_locator.h"
#include "platform/platform.h"

namespace zephrix::cli {

using nlohmann::json;

int UsageError(Session& s, const std::string& message) {
    const std::string help =
        s.line.command != nullptr && s.line.command->name != "help"
            ? "zephrix " + std::string(s.line.command->name) + " --help"
            : std::string("zephrix --help");
    s.t.err << "zephrix: " << message << " (see '" << help << "')\n";
    s.result["error"] = FailureJson({FailureKind::kUsage, "Wrong usage", "", message});
    return kUsageError;
}

int Failed(Session& s, const Failure& failure) {
    if (failure.kind == FailureKind::kRunning) {
        s.t.err << "zephrix: Didezuv is running with the profile " << EscapeControlBytes(failure.path)
                << "; close it and try again (--force writes user.js anyway)\n";
    } else {
        s.t.err << "zephrix: " << failure.Describe() << "\n";
    }
    s.result["error"] = FailureJson(failure);
    return kFailed;
}

Target ResolveTarget(const Session& s, const std::string& action) {
    Target target;
    if (s.line.profileFolder) {
        target.folder = *s.line.profileFolder;
        // "dir/" and "dir" name the same folder; the root keeps its separator.
        while (target.folder.size() > 1 &&
               (target.folder.back() == '/' || target.folder.back() == platform::kSeparator)) {
            target.folder.pop_back();
        }
        target.preferenceFile = target.folder + platform::kSeparator + "user.js";
        Failure whose;
        if (!platform::IsDirectory(target.folder)) {
            Report(&target.missing, FailureKind::kMissing, action, target.folder, "no such profile folder");
        } else if (!platform::FolderIsOfCurrentUser(target.folder, &whose)) {
            target.missing = whose;
            Explain(&target.missing, action, target.folder);
        }
        return target;
    }
    LocatedProfile located;
    if (!LocateProfile(located, &target.missing)) {
        Explain(&target.missing, action, located.didezuvFolder);
        return target;
    }
    target.profile = located.path;
    target.folder = located.folder;
    target.preferenceFile = located.preferenceFile;
    if (Failure whose; !platform::FolderIsOfCurrentUser(target.folder, &whose)) {
        target.missing = whose;
        Explain(&target.missing, action, target.folder);
    }
    return target;
}

void Describe(Session& s, const Target& target) {
    s.result["profile"] = target.folder.empty() ? json(nullptr) : PathJson(target.folder);
    s.result["preferenceFile"] = target.preferenceFile.empty() ? json(nullptr) : PathJson(target.preferenceFile);
}

const char* EntryWord(const std::string& path) {
    if (platform::IsPlainFile(path)) return "found";
    return platform::LookUpEntryState(path, nullptr) == platform::EntryState::kMissing ? "missing" : "not a file";
}

bool HoldsSavedChoices(const std::string& path) {
    std::string content;
    return platform::ReadWholeFile(path, content, nullptr) && zephrix::HoldsSavedChoices(std::string_view(content));
}

void ChoiceLines(std::ostream& out, const Choices& choices) {
    out << "Speed mode:       " << kSpeedModeCaptions[static_cast<std::size_t>(choices.speedMode)] << "\n";
    out << "Tweaks:\n";
    for (int i = 0; i < kTweakCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const CheckState state = choices.checkStates[index];
        const char* mark = state == kChecked ? "[x]" : (state == kGrayed ? "[-]" : "[ ]");
        std::string name(kTweakNames[index]);
        name.resize(12, ' ');
        out << "  " << mark << " " << name << kTweakTable[index].caption << "\n";
    }
    if (choices.clickOnly) {
        out << "Menus:            open only via mouse click\n";
    } else {
        out << "Menus:            open automatically after " << choices.sliderValue << " ms\n";
    }
}

json LinesJson(const std::vector<std::string>& lines) {
    json list = json::array();
    for (const std::string& line : lines) list.push_back(line);
    return list;
}

}  // namespace zephrix::cli
