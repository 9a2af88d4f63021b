#include "cli/zephrix_cli.h"

#include <charconv>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "cli/explain.h"
#include "cli/json_output.h"
#include "cli/profile_list.h"
#include "cli/unified_diff.h"

#include "optimizer/backup_restore.h"
#include "optimizer/preference_writer.h"
#include "optimizer/profile_locator.h"
#include "optimizer/saved_choices.h"
#include "platform/platform.h"
#include "zephrix_version.h"

namespace zephrix::cli {
namespace {

using nlohmann::json;

// "0 to 1200": the range of an automatic menu delay.
const std::string kDelayRange = std::to_string(kMinMenuDelay) + " to " + std::to_string(kMaxMenuDelay);

const std::string kUsage =
    "Usage: zephrix COMMAND [OPTIONS]\n"
    "Tunes the Didezuv web browser by rewriting user.js in its default profile.\n"
    "Close Didezuv before you optimize or restore.\n"
    "\n"
    "Commands:\n"
    "  status      show the profile, its files and the saved choices\n"
    "  profiles    list every profile profiles.ini names, and the one used\n"
    "  explain     show the preferences each choice writes and what they do\n"
    "                (from the window's first choices; takes --mode, --tweak, --menu)\n"
    "  optimize    write user.js from the saved choices and the options:\n"
    "                --mode fast|medium|slow   the Internet connection's speed\n"
    "                --tweak NAME=on|off       switch one tweak (may be repeated); NAME is\n"
    "                                          no-blink, error-pages, autofill, go-button,\n"
    "                                          ssl-cache or trim-memory\n"
    "                --menu click|MS           open menus on click only, or automatically\n"
    "                                          after MS milliseconds (" + kDelayRange + ")\n"
    "                --dry-run                 print the bytes it would write; write nothing\n"
    "                --diff                    print a unified diff from the current user.js\n"
    "                                          to the new one; write nothing\n"
    "              A user.js that already holds the new bytes is not rewritten.\n"
    "  backup      copy user.js to user.def beside it\n"
    "                --yes                     overwrite an existing backup without asking\n"
    "  restore     put user.def back in place of user.js\n"
    "\n"
    "Options of every command:\n"
    "  --profile DIR  work on the profile folder DIR instead of the default profile\n"
    "                 (status, optimize, backup, restore); DIR must exist\n"
    "  --json         print one JSON object instead of text:\n"
    "                 {\"command\", \"profile\", \"preferenceFile\", \"choices\": {\"mode\",\n"
    "                 \"tweaks\": {NAME: \"on\"|\"off\"|\"grayed\"}, \"menu\": \"click\"|MS},\n"
    "                 \"changed\": true|false, and on failure \"error\": {\"what\", \"path\",\n"
    "                 \"reason\"}}; see the manual page for the other keys\n"
    "  --help         show this help\n"
    "  --version      show the version\n"
    "\n"
    "The profile is the one named by Path in section [Profile0] of profiles.ini in\n"
    "$APPDATA/Mozilla/Didezuv when APPDATA is set, else in ~/.mozilla/didezuv.\n"
    "Exit status: 0 success, 1 the operation failed, 2 wrong usage.\n";

// One run of a command: where its text goes and, with --json, the object it
// prints at the end instead.
struct Session {
    Terminal& t;
    bool asJson = false;
    json result = json::object();
    std::optional<std::string> profileFolder;  // --profile DIR
};

int UsageError(Session& s, const std::string& message) {
    s.t.err << "zephrix: " << message << "\n" << "Try 'zephrix --help' for more information.\n";
    s.result["error"] = FailureJson({"Wrong usage", "", message});
    return kUsageError;
}

int Failed(Session& s, const Failure& failure) {
    s.t.err << "zephrix: " << failure.Describe() << "\n";
    s.result["error"] = FailureJson(failure);
    return kFailed;
}

const char* FoundOrMissing(bool found) { return found ? "found" : "missing"; }

// Why GetDefaultProfilePath came back empty, for the user.
std::string NoProfileReason() {
    std::string reason = MissingProfileReason();
    if (reason.empty()) reason = "no Didezuv profile was found: " + ProfilesIniPath() + " could not be read";
    return reason;
}

// The profile a command works on: the folder given with --profile, or the
// one profiles.ini names in [Profile0]. `missing` is filled when there is
// none; a folder that does not exist is never created.
struct Target {
    std::string profile;  // as profiles.ini gives it; empty with --profile
    std::string folder;
    std::string preferenceFile;
    Failure missing;
};

Target ResolveTarget(const Session& s, const std::string& what) {
    Target target;
    if (s.profileFolder) {
        target.folder = *s.profileFolder;
        // "dir/" and "dir" name the same folder; the root keeps its separator.
        while (target.folder.size() > 1 &&
               (target.folder.back() == '/' || target.folder.back() == platform::kSeparator)) {
            target.folder.pop_back();
        }
        target.preferenceFile = target.folder + platform::kSeparator + "user.js";
        std::string whose;
        if (!platform::IsDirectory(target.folder)) {
            Report(&target.missing, what, target.folder, "no such profile folder");
        } else if (!platform::FolderIsOfCurrentUser(target.folder, &whose)) {
            Report(&target.missing, what, target.folder, whose);
        }
        return target;
    }
    target.profile = GetDefaultProfilePath();
    if (target.profile.empty()) {
        Report(&target.missing, what, DidezuvFolderPath(), NoProfileReason());
        return target;
    }
    target.folder = DidezuvFolderPath() + platform::kSeparator + target.profile;
    target.preferenceFile = PreferenceFilePathFor(target.profile);
    if (std::string whose; !platform::FolderIsOfCurrentUser(target.folder, &whose)) {
        Report(&target.missing, what, target.folder, whose);
    }
    return target;
}

void Describe(Session& s, const Target& target) {
    s.result["profile"] = target.folder.empty() ? json(nullptr) : PathJson(target.folder);
    s.result["preferenceFile"] = target.preferenceFile.empty() ? json(nullptr) : PathJson(target.preferenceFile);
}

int Status(Session& s) {
    Terminal& t = s.t;
    Target target = ResolveTarget(s, "Could not show the profile");
    Describe(s, target);
    if (s.profileFolder) {
        if (!target.missing.what.empty()) return Failed(s, target.missing);
        t.out << "Profile folder:   " << EscapeControlBytes(target.folder) << " (found)\n";
    } else {
        // The profile is read once: everything shown comes from that one read.
        const std::string folder = DidezuvFolderPath();
        const std::string& profile = target.profile;
        t.out << "Didezuv folder:   " << EscapeControlBytes(folder) << " (" << FoundOrMissing(DidezuvFolderExists()) << ")\n";
        if (profile.empty()) {
            t.out << "Profile:          none (" << EscapeControlBytes(MissingProfileReason()) << ")\n";
        } else {
            t.out << "Profile:          " << EscapeControlBytes(profile) << " ("
                  << FoundOrMissing(platform::IsDirectory(DidezuvFolderPath() + platform::kSeparator + profile))
                  << ")\n";
        }
        // Without a profile the choices are the design-time ones, read from
        // the path the window would use.
        if (profile.empty()) target.preferenceFile = PreferenceFilePathFor(profile);
    }
    const std::string& preferenceFile = target.preferenceFile;
    const std::string backupFile = BackupFilePath(preferenceFile);
    Failure readFailure;
    const Choices choices = LoadSavedChoices(preferenceFile, &readFailure);
    if (!target.missing.what.empty()) {
        // Without a profile there is no preference file to name.
        t.out << "Preference file:  none (no profile)\n";
        t.out << "Backup file:      none (no profile)\n";
    } else {
        const bool preferenceFound = platform::FileExists(preferenceFile);
        const bool backupFound = platform::FileExists(backupFile);
        t.out << "Preference file:  " << EscapeControlBytes(preferenceFile) << " (" << FoundOrMissing(preferenceFound) << ")\n";
        t.out << "Backup file:      " << EscapeControlBytes(backupFile) << " (" << FoundOrMissing(backupFound) << ")\n";
        s.result["backupFile"] = PathJson(backupFile);
        s.result["preferenceFileFound"] = preferenceFound;
        s.result["backupFileFound"] = backupFound;
    }
    // Choices that could not be read are not shown as if they were saved.
    if (!readFailure.what.empty()) return Failed(s, readFailure);
    s.result["choices"] = ChoicesJson(choices);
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

int Profiles(Session& s) {
    Failure failure;
    const std::vector<ProfileEntry> profiles = ListProfiles(&failure);
    json list = json::array();
    for (const ProfileEntry& p : profiles) {
        list.push_back({{"section", p.section},
                        {"name", p.name},
                        {"folder", PathJson(p.folder)},
                        {"default", p.markedDefault},
                        {"savedChoices", p.hasSavedChoices},
                        {"usedByWindow", p.usedByWindow}});
        s.t.out << EscapeControlBytes(p.section) << "\t" << EscapeControlBytes(p.name) << "\t" << EscapeControlBytes(p.folder);
        if (p.markedDefault) s.t.out << "\t(default)";
        if (p.hasSavedChoices) s.t.out << "\t(saved choices)";
        if (p.usedByWindow) s.t.out << "\t(used)";
        s.t.out << "\n";
    }
    s.result["profiles"] = list;
    if (!failure.what.empty()) return Failed(s, failure);
    if (profiles.empty()) s.t.out << "profiles.ini names no profile\n";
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

// Applies --mode, --tweak or --menu at args[i] to the choices: nothing when
// args[i] is none of them, kSuccess when it was applied, else a usage error.
std::optional<int> TakeChoiceOption(const std::vector<std::string>& args, std::size_t& i, Choices& choices,
                                    Session& s) {
    std::string value;
    if (TakeValue(args, i, "--mode", value)) {
        bool known = false;
        for (int m = 0; m < kSpeedModeCount; ++m) {
            if (value == kModeNames[m]) {
                choices.speedMode = static_cast<SpeedMode>(m);
                known = true;
            }
        }
        if (!known) return UsageError(s, "--mode takes fast, medium or slow, not '" + value + "'");
    } else if (TakeValue(args, i, "--tweak", value)) {
        const std::size_t equals = value.find('=');
        const std::string name = value.substr(0, equals);
        const std::string state = equals == std::string::npos ? std::string() : value.substr(equals + 1);
        int index = -1;
        for (int k = 0; k < kTweakCount; ++k) {
            if (name == kTweakNames[k]) index = k;
        }
        if (index < 0) {
            return UsageError(s, "--tweak: unknown tweak '" + name +
                                     "' (no-blink, error-pages, autofill, go-button, ssl-cache, trim-memory)");
        }
        if (state != "on" && state != "off") {
            return UsageError(s, "--tweak takes NAME=on or NAME=off, not '" + value + "'");
        }
        choices.checkStates[static_cast<std::size_t>(index)] = state == "on" ? kChecked : kUnchecked;
    } else if (TakeValue(args, i, "--menu", value)) {
        if (value == "click") {
            choices.clickOnly = true;
        } else if (const std::optional<int> delay = ParseDelay(value)) {
            choices.clickOnly = false;
            choices.sliderValue = *delay;
        } else {
            return UsageError(s, "--menu takes click or a whole number of milliseconds from " + kDelayRange + ", not '" +
                                     value + "'");
        }
    } else {
        return std::nullopt;
    }
    return kSuccess;
}

int Optimize(const std::vector<std::string>& args, Session& s) {
    Terminal& t = s.t;
    // The choices start from the saved ones, read from the file that is then
    // written; when they cannot be read, nothing is written.
    const Target target = ResolveTarget(s, "Could not write the preference file");
    Describe(s, target);
    Failure readFailure;
    Choices choices = target.missing.what.empty() ? LoadSavedChoices(target.preferenceFile, &readFailure)
                                                  : DesignTimeChoices();
    bool dryRun = false;
    bool diff = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::size_t at = i;
        if (args[i] == "--dry-run") {
            dryRun = true;
        } else if (args[i] == "--diff") {
            diff = true;
        } else if (const std::optional<int> usage = TakeChoiceOption(args, i, choices, s)) {
            if (*usage != kSuccess) return *usage;
        } else {
            return UsageError(s, "optimize: unknown option '" + args[at] + "'");
        }
    }
    if (!target.missing.what.empty()) return Failed(s, target.missing);
    if (!readFailure.what.empty()) return Failed(s, readFailure);
    s.result["choices"] = ChoicesJson(choices);

    // The selection text always has its seven fields.
    const std::string block = ComposeMiscTweakBlock(SelectionText(choices)).value_or(std::string());
    if (dryRun || diff) {
        const std::string bytes = ComposePreferenceFile(choices.speedMode, block);
        std::string current;
        const bool exists = platform::ReadWholeFile(target.preferenceFile, current, nullptr);
        if (!exists) current.clear();
        s.result["wouldChange"] = !exists || current != bytes;
        if (diff) {
            if (!DiffFits(current, bytes)) {
                return Failed(s, {"Could not show the changes", target.preferenceFile,
                                  "a diff is shown for files of at most " + std::to_string(kDiffLineLimit) +
                                      " lines and " + std::to_string(kDiffByteLimit / (1024 * 1024)) +
                                      " MiB; this one is bigger"});
            }
            const std::string text = UnifiedDiff(current, bytes, target.preferenceFile,
                                                 target.preferenceFile + " (optimized)");
            t.out << text;
            s.result["diff"] = text;
        }
        if (dryRun) {
            t.out << bytes;
            s.result["content"] = bytes;
        }
        return kSuccess;
    }
    Failure failure;
    const WriteResult written = WritePreferenceFile(choices.speedMode, target.preferenceFile, block, &failure);
    if (written == WriteResult::kFailed) return Failed(s, failure);
    if (written == WriteResult::kUnchanged) {
        // The file is left alone: its time, its attributes and its bytes.
        t.out << EscapeControlBytes(target.preferenceFile) << " already holds these choices; it was not rewritten\n";
        return kSuccess;
    }
    s.result["changed"] = true;
    t.out << kOptimizedMessage << "\n";
    return kSuccess;
}

// What an optimize writes for each choice, starting from the window's
// design-time choices; needs no profile and touches no file.
int Explain(const std::vector<std::string>& args, Session& s) {
    Choices choices = DesignTimeChoices();
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::size_t at = i;
        const std::optional<int> taken = TakeChoiceOption(args, i, choices, s);
        if (!taken) return UsageError(s, "explain: unknown option '" + args[at] + "'");
        if (*taken != kSuccess) return *taken;
    }
    if (s.profileFolder) return UsageError(s, "explain: unknown option '--profile'");
    s.result["choices"] = ChoicesJson(choices);
    s.result["preferences"] = ExplainChoices(choices, s.t.out);
    return kSuccess;
}

int Backup(const std::vector<std::string>& args, Session& s) {
    Terminal& t = s.t;
    bool yes = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--yes" || args[i] == "-y") {
            yes = true;
        } else {
            return UsageError(s, "backup: unknown option '" + args[i] + "'");
        }
    }
    const Target target = ResolveTarget(s, "Could not back up the preference file");
    Describe(s, target);
    if (!target.missing.what.empty()) return Failed(s, target.missing);
    const std::string& preferenceFile = target.preferenceFile;
    s.result["backupFile"] = PathJson(BackupFilePath(preferenceFile));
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
            s.result["changed"] = true;
            t.out << "Backed up " << EscapeControlBytes(preferenceFile) << " to " << EscapeControlBytes(BackupFilePath(preferenceFile)) << "\n";
            return kSuccess;
        case BackupResult::Declined:
            if (askedWithoutTerminal) {
                t.err << "zephrix: the backup file " << EscapeControlBytes(BackupFilePath(preferenceFile))
                      << " already exists and was kept; run 'zephrix backup --yes' to overwrite it\n";
                s.result["error"] = FailureJson({"The backup file already exists and was kept",
                                                 BackupFilePath(preferenceFile),
                                                 "run 'zephrix backup --yes' to overwrite it"});
                return kFailed;
            }
            t.out << "The backup file " << EscapeControlBytes(BackupFilePath(preferenceFile)) << " was kept.\n";
            return kSuccess;
        case BackupResult::Failed:
            break;
    }
    return Failed(s, failure);
}

int Restore(const std::vector<std::string>& args, Session& s) {
    Terminal& t = s.t;
    if (args.size() > 1) return UsageError(s, "restore: unknown option '" + args[1] + "'");
    const Target target = ResolveTarget(s, "Could not restore the preference file");
    Describe(s, target);
    if (!target.missing.what.empty()) return Failed(s, target.missing);
    s.result["backupFile"] = PathJson(BackupFilePath(target.preferenceFile));
    Failure failure;
    const MessageBoxFunction show = [&](const Message& message) {
        t.out << message.text << "\n";
        return MessageAnswer::Ok;
    };
    if (!RestorePreferenceFile(target.preferenceFile, show, &failure)) return Failed(s, failure);
    s.result["changed"] = true;
    return kSuccess;
}

// Takes --json and --profile DIR out of a command's arguments.
std::optional<int> TakeCommonOptions(std::vector<std::string>& args, Session& s) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--json") {
            s.asJson = true;
        } else if (i > 0 && TakeValue(args, i, "--profile", value)) {
            if (value.empty()) return UsageError(s, "--profile takes a profile folder");
            if (args[0] == "profiles" || args[0] == "explain") {
                return UsageError(s, args[0] + ": unknown option '--profile'");
            }
            s.profileFolder = value;
        } else {
            rest.push_back(args[i]);
        }
    }
    args = std::move(rest);
    return std::nullopt;
}

int RunCommand(std::vector<std::string> arguments, Session& s) {
    if (arguments.empty()) return UsageError(s, "no command given");
    if (const std::optional<int> usage = TakeCommonOptions(arguments, s)) return *usage;
    if (arguments.empty()) return UsageError(s, "no command given");
    Terminal& terminal = s.t;
    const std::string& command = arguments[0];
    s.result["command"] = command;
    if (command == "--help" || command == "-h" || command == "help") {
        terminal.out << kUsage;
        return kSuccess;
    }
    if (command == "--version") {
        terminal.out << "zephrix (" << version::kTitle << ") " << version::kDisplay << "\n";
        s.result["version"] = version::kDisplay;
        return kSuccess;
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--help" || arguments[i] == "-h") {
            terminal.out << kUsage;
            return kSuccess;
        }
    }
    if (command == "status" || command == "profiles" || command == "optimize" || command == "backup" ||
        command == "restore") {
        // Run by the superuser on another user's folder, everything from the
        // first look inside it on is done as that user.
        std::string reason;
        const std::string folder = s.profileFolder ? *s.profileFolder : DidezuvFolderPath();
        if (!platform::ActAsOwnerOf(folder, &reason)) return Failed(s, {"Could not act as the user", folder, reason});
    }
    if (command == "status") {
        if (arguments.size() > 1) return UsageError(s, "status: unknown option '" + arguments[1] + "'");
        return Status(s);
    }
    if (command == "profiles") {
        if (arguments.size() > 1) return UsageError(s, "profiles: unknown option '" + arguments[1] + "'");
        return Profiles(s);
    }
    if (command == "optimize") return Optimize(arguments, s);
    if (command == "explain") return Explain(arguments, s);
    if (command == "backup") return Backup(arguments, s);
    if (command == "restore") return Restore(arguments, s);
    return UsageError(s, "unknown command '" + command + "'");
}

}  // namespace

int Run(const std::vector<std::string>& arguments, Terminal terminal) {
    // With --json the text a command prints is dropped, and one JSON object
    // takes its place; messages on standard error stay.
    bool json = false;
    for (const std::string& argument : arguments) json = json || argument == "--json";
    std::ostringstream dropped;
    Terminal text{terminal.in, json ? dropped : terminal.out, terminal.err, terminal.interactive && !json};
    Session session{text, false, nlohmann::json::object(), std::nullopt};
    session.result["command"] = nullptr;
    session.result["profile"] = nullptr;
    session.result["changed"] = false;
    const int status = RunCommand(arguments, session);
    if (json) {
        terminal.out << session.result.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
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
