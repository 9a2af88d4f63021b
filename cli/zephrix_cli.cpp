#include "cli/zephrix_cli.h"

#include <charconv>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

#include "optimizer/backup_restore.h"
#include "optimizer/preference_writer.h"
#include "optimizer/profile_locator.h"
#include "optimizer/saved_choices.h"
#include "platform/platform.h"
#include "zephrix_version.h"

namespace zephrix::cli {
namespace {

// The tweaks' names on the command line, by check box index.
constexpr std::string_view kTweakNames[kTweakCount] = {"no-blink", "error-pages", "autofill",
                                                        "go-button", "ssl-cache", "trim-memory"};
constexpr std::string_view kModeNames[kSpeedModeCount] = {"fast", "medium", "slow"};

// "0 to 1200": the range of an automatic menu delay.
const std::string kDelayRange = std::to_string(kMinMenuDelay) + " to " + std::to_string(kMaxMenuDelay);

const std::string kUsage =
    "Usage: zephrix COMMAND [OPTIONS]\n"
    "Tunes the Didezuv web browser by rewriting user.js in its default profile.\n"
    "Close Didezuv before you optimize or restore.\n"
    "\n"
    "Commands:\n"
    "  status      show the profile, its files and the saved choices\n"
    "  optimize    write user.js from the saved choices and the options:\n"
    "                --mode fast|medium|slow   the Internet connection's speed\n"
    "                --tweak NAME=on|off       switch one tweak (may be repeated); NAME is\n"
    "                                          no-blink, error-pages, autofill, go-button,\n"
    "                                          ssl-cache or trim-memory\n"
    "                --menu click|MS           open menus on click only, or automatically\n"
    "                                          after MS milliseconds (" + kDelayRange + ")\n"
    "  backup      copy user.js to user.def beside it\n"
    "                --yes                     overwrite an existing backup without asking\n"
    "  restore     put user.def back in place of user.js\n"
    "\n"
    "  --help      show this help\n"
    "  --version   show the version\n"
    "\n"
    "The profile is the one named by Path in section [Profile0] of profiles.ini in\n"
    "$APPDATA/Mozilla/Didezuv when APPDATA is set, else in ~/.mozilla/didezuv.\n"
    "Exit status: 0 success, 1 the operation failed, 2 wrong usage.\n";

int UsageError(Terminal& t, const std::string& message) {
    t.err << "zephrix: " << message << "\n" << "Try 'zephrix --help' for more information.\n";
    return kUsageError;
}

int Failed(Terminal& t, const Failure& failure) {
    t.err << "zephrix: " << failure.Describe() << "\n";
    return kFailed;
}

const char* FoundOrMissing(bool found) { return found ? "found" : "missing"; }

// Why GetDefaultProfilePath came back empty, for the user.
std::string NoProfileReason() {
    std::string reason = MissingProfileReason();
    if (reason.empty()) reason = "no Didezuv profile was found: " + ProfilesIniPath() + " could not be read";
    return reason;
}

// Backup and restore need a profile: without one, the user is told which
// folder was searched and why, and no file is touched.
bool NoProfile(Terminal& t, const char* what) {
    if (!GetDefaultProfilePath().empty()) return false;
    Failure failure;
    Report(&failure, what, DidezuvFolderPath(), NoProfileReason());
    Failed(t, failure);
    return true;
}

int Status(Terminal& t) {
    const std::string folder = DidezuvFolderPath();
    const std::string profile = GetDefaultProfilePath();
    const std::string preferenceFile = PreferenceFilePathFor(profile);
    const std::string backupFile = BackupFilePath(preferenceFile);
    Failure readFailure;
    const Choices choices = LoadSavedChoices(preferenceFile, &readFailure);

    t.out << "Didezuv folder:   " << folder << " (" << FoundOrMissing(DidezuvFolderExists()) << ")\n";
    if (profile.empty()) {
        t.out << "Profile:          none (" << MissingProfileReason() << ")\n";
    } else {
        t.out << "Profile:          " << profile << " ("
              << FoundOrMissing(platform::IsDirectory(DidezuvFolderPath() + platform::kSeparator + profile)) << ")\n";
    }
    if (profile.empty()) {
        // Without a profile there is no preference file to name.
        t.out << "Preference file:  none (no profile)\n";
        t.out << "Backup file:      none (no profile)\n";
    } else {
        t.out << "Preference file:  " << preferenceFile << " (" << FoundOrMissing(platform::FileExists(preferenceFile)) << ")\n";
        t.out << "Backup file:      " << backupFile << " (" << FoundOrMissing(platform::FileExists(backupFile)) << ")\n";
    }
    // Choices that could not be read are not shown as if they were saved.
    if (!readFailure.what.empty()) return Failed(t, readFailure);
    t.out << "Speed mode:       " << kSpeedModeCaptions[static_cast<std::size_t>(choices.speedMode)] << "\n";
    t.out << "Tweaks:\n";
    for (int i = 0; i < kTweakCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const CheckState state = choices.checkStates[index];
        const char* mark = state == kChecked ? "[x]" : (state == kGrayed ? "[-]" : "[ ]");
        std::string name(kTweakNames[index]);
        name.resize(12, ' ');
        t.out << "  " << mark << " " << name << kTweakTable[index].caption << "\n";
    }
    if (choices.clickOnly) {
        t.out << "Menus:            open only via mouse click\n";
    } else {
        t.out << "Menus:            open automatically after " << choices.sliderValue << " ms\n";
    }
    return kSuccess;
}

std::optional<int> ParseDelay(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < kMinMenuDelay || value > kMaxMenuDelay) {
        return std::nullopt;
    }
    return value;
}

// Splits "--name=value" or takes the value from the next argument.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view option, std::string& value) {
    const std::string& arg = args[i];
    if (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 && arg[option.size()] == '=') {
        value = arg.substr(option.size() + 1);
        return true;
    }
    if (arg != option) return false;
    if (i + 1 >= args.size()) {
        value.clear();
        ++i;
        return true;
    }
    value = args[++i];
    return true;
}

int Optimize(const std::vector<std::string>& args, Terminal& t) {
    // The choices start from the saved ones, read from the file that is then
    // written; when they cannot be read, nothing is written.
    const std::string profile = GetDefaultProfilePath();
    const std::string preferenceFile = PreferenceFilePathFor(profile);
    Failure readFailure;
    Choices choices = LoadSavedChoices(preferenceFile, &readFailure);
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string value;
        const std::size_t at = i;
        if (TakeValue(args, i, "--mode", value)) {
            bool known = false;
            for (int m = 0; m < kSpeedModeCount; ++m) {
                if (value == kModeNames[m]) {
                    choices.speedMode = static_cast<SpeedMode>(m);
                    known = true;
                }
            }
            if (!known) return UsageError(t, "--mode takes fast, medium or slow, not '" + value + "'");
        } else if (TakeValue(args, i, "--tweak", value)) {
            const std::size_t equals = value.find('=');
            const std::string name = value.substr(0, equals);
            const std::string state = equals == std::string::npos ? std::string() : value.substr(equals + 1);
            int index = -1;
            for (int k = 0; k < kTweakCount; ++k) {
                if (name == kTweakNames[k]) index = k;
            }
            if (index < 0) {
                return UsageError(t, "--tweak: unknown tweak '" + name +
                                         "' (no-blink, error-pages, autofill, go-button, ssl-cache, trim-memory)");
            }
            if (state != "on" && state != "off") {
                return UsageError(t, "--tweak takes NAME=on or NAME=off, not '" + value + "'");
            }
            choices.checkStates[static_cast<std::size_t>(index)] = state == "on" ? kChecked : kUnchecked;
        } else if (TakeValue(args, i, "--menu", value)) {
            if (value == "click") {
                choices.clickOnly = true;
            } else if (const std::optional<int> delay = ParseDelay(value)) {
                choices.clickOnly = false;
                choices.sliderValue = *delay;
            } else {
                return UsageError(t, "--menu takes click or a whole number of milliseconds from " + kDelayRange +
                                         ", not '" + value + "'");
            }
        } else {
            return UsageError(t, "optimize: unknown option '" + args[at] + "'");
        }
    }
    if (profile.empty()) Report(&readFailure, "Could not write the preference file", DidezuvFolderPath(), NoProfileReason());
    if (!readFailure.what.empty()) return Failed(t, readFailure);
    BuildMiscTweakBlock(SelectionText(choices));
    Failure failure;
    if (!ApplySpeedMode(choices.speedMode, &failure)) return Failed(t, failure);
    t.out << kOptimizedMessage << "\n";
    return kSuccess;
}

int Backup(const std::vector<std::string>& args, Terminal& t) {
    bool yes = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--yes" || args[i] == "-y") {
            yes = true;
        } else {
            return UsageError(t, "backup: unknown option '" + args[i] + "'");
        }
    }
    if (NoProfile(t, "Could not back up the preference file")) return kFailed;
    const std::string preferenceFile = GetPreferenceFilePath();
    bool askedWithoutTerminal = false;
    // The question's default, Yes, is also the prompt's: an empty line says Yes.
    const MessageBoxFunction ask = [&](const Message& question) {
        if (yes) return MessageAnswer::Yes;
        if (!t.interactive) {
            askedWithoutTerminal = true;
            return MessageAnswer::No;
        }
        t.out << question.text << " [Y/n] " << std::flush;
        std::string answer;
        if (!std::getline(t.in, answer)) return MessageAnswer::No;
        const bool saidYes = answer.empty() || answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
        return saidYes ? MessageAnswer::Yes : MessageAnswer::No;
    };
    Failure failure;
    switch (BackupPreferenceFile(preferenceFile, ask, &failure)) {
        case BackupResult::Copied:
            t.out << "Backed up " << preferenceFile << " to " << BackupFilePath(preferenceFile) << "\n";
            return kSuccess;
        case BackupResult::Declined:
            if (askedWithoutTerminal) {
                t.err << "zephrix: the backup file " << BackupFilePath(preferenceFile)
                      << " already exists and was kept; run 'zephrix backup --yes' to overwrite it\n";
                return kFailed;
            }
            t.out << "The backup file " << BackupFilePath(preferenceFile) << " was kept.\n";
            return kSuccess;
        case BackupResult::Failed:
            break;
    }
    return Failed(t, failure);
}

int Restore(const std::vector<std::string>& args, Terminal& t) {
    if (args.size() > 1) return UsageError(t, "restore: unknown option '" + args[1] + "'");
    if (NoProfile(t, "Could not restore the preference file")) return kFailed;
    Failure failure;
    const MessageBoxFunction show = [&](const Message& message) {
        t.out << message.text << "\n";
        return MessageAnswer::Ok;
    };
    if (!RestorePreferenceFile(GetPreferenceFilePath(), show, &failure)) return Failed(t, failure);
    return kSuccess;
}

int RunCommand(const std::vector<std::string>& arguments, Terminal& terminal) {
    if (arguments.empty()) return UsageError(terminal, "no command given");
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help") {
        terminal.out << kUsage;
        return kSuccess;
    }
    if (command == "--version") {
        terminal.out << "zephrix (" << version::kTitle << ") " << version::kDisplay << "\n";
        return kSuccess;
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--help" || arguments[i] == "-h") {
            terminal.out << kUsage;
            return kSuccess;
        }
    }
    if (command == "status") {
        if (arguments.size() > 1) return UsageError(terminal, "status: unknown option '" + arguments[1] + "'");
        return Status(terminal);
    }
    if (command == "optimize") return Optimize(arguments, terminal);
    if (command == "backup") return Backup(arguments, terminal);
    if (command == "restore") return Restore(arguments, terminal);
    return UsageError(terminal, "unknown command '" + command + "'");
}

}  // namespace

int Run(const std::vector<std::string>& arguments, Terminal terminal) {
    const int status = RunCommand(arguments, terminal);
    return FinishOutput(status, terminal.out, terminal.err);
}

int FinishOutput(int status, std::ostream& out, std::ostream& err) {
    // What a command printed must have reached its reader: a full disk or a
    // closed pipe behind standard output is a failure, not a success.
    out.flush();
    if (out) return status;
    err << "zephrix: could not write to standard output\n";
    err.flush();
    return status == kSuccess ? kFailed : status;
}

}  // namespace zephrix::cli
