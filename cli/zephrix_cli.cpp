#include "cli/zephrix_cli.h"

#include <charconv>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "cli/command_table.h"
#include "cli/explain.h"
#include "cli/json_output.h"
#include "cli/unified_diff.h"

#include "optimizer/backup_restore.h"
#include "optimizer/preference_writer.h"
#include "optimizer/profile_change.h"
#include "optimizer/profile_locator.h"
#include "optimizer/stored_preferences.h"
#include "optimizer/preference_format.h"
#include "optimizer/saved_choices.h"
#include "optimizer/saved_state_reader.h"
#include "platform/platform.h"
#include "zephrix_version.h"

namespace zephrix::cli {
namespace {

using nlohmann::json;

// A command line taken apart: the command, its options and their values, in
// the order given. Options go before or after the command.
struct CommandLine {
    const CommandRow* command = nullptr;
    std::string helpTopic;  // zephrix help COMMAND
    bool help = false;
    bool version = false;
    bool json = false;
    bool dryRun = false;
    bool diff = false;
    bool check = false;
    bool yes = false;
    bool force = false;
    std::optional<std::string> profileFolder;
    // --mode, --tweak and --menu, each already checked, applied in order.
    std::vector<std::pair<OptionId, std::string>> choiceOptions;
    // The first wrong thing found; the rest of the line is still read for --json.
    std::string usageError;
};

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const CommandRow& row : kCommands) names.emplace_back(row.name);
    return names;
}

std::vector<std::string> OptionNames(unsigned options) {
    std::vector<std::string> names;
    for (const OptionRow& row : kOptions) {
        if ((options & Bit(row.id)) != 0) names.emplace_back(row.name);
    }
    return names;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates) {
    const std::optional<std::string> suggestion = Suggest(word, candidates);
    return suggestion ? "; did you mean '" + *suggestion + "'?" : std::string();
}

std::string Listed(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

// A whole number of milliseconds in the slider's range, digits only: "-0",
// "+5", " 5" and "5ms" are wrong.
std::optional<int> ParseDelay(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < kMinMenuDelay || value > kMaxMenuDelay) return std::nullopt;
    return value;
}

int TweakIndex(std::string_view name) {
    for (int k = 0; k < kTweakCount; ++k) {
        if (name == kTweakNames[k]) return k;
    }
    return -1;
}

int ModeIndex(std::string_view name) {
    for (int m = 0; m < kSpeedModeCount; ++m) {
        if (name == kModeNames[m]) return m;
    }
    return -1;
}

std::vector<std::string> ModeNameList() {
    std::vector<std::string> names;
    for (const std::string_view name : kModeNames) names.emplace_back(name);
    return names;
}

std::vector<std::string> TweakNameList() {
    std::vector<std::string> names;
    for (const std::string_view name : kTweakNames) names.emplace_back(name);
    return names;
}

// Checks the value of --mode, --tweak or --menu; empty when it is right.
std::string CheckChoiceValue(OptionId id, const std::string& value) {
    if (id == OptionId::kMode) {
        if (ModeIndex(value) >= 0) return {};
        return "--mode takes " + Listed(ModeNameList()) + ", not '" + value + "'" + DidYouMean(value, ModeNameList());
    }
    if (id == OptionId::kTweak) {
        const std::size_t equals = value.find('=');
        const std::string name = value.substr(0, equals);
        if (TweakIndex(name) < 0) {
            return "--tweak: unknown tweak '" + name + "' (" + Listed(TweakNameList()) + ")" +
                   DidYouMean(name, TweakNameList());
        }
        const std::string state = equals == std::string::npos ? std::string() : value.substr(equals + 1);
        if (state != "on" && state != "off") return "--tweak takes NAME=on or NAME=off, not '" + value + "'";
        return {};
    }
    if (value == "click" || ParseDelay(value)) return {};
    return "--menu takes click or a whole number of milliseconds from " + std::to_string(kMinMenuDelay) + " to " +
           std::to_string(kMaxMenuDelay) + ", not '" + value + "'";
}

void ApplyChoiceOptions(const CommandLine& line, Choices& choices) {
    for (const auto& [id, value] : line.choiceOptions) {
        if (id == OptionId::kMode) {
            choices.speedMode = static_cast<SpeedMode>(ModeIndex(value));
        } else if (id == OptionId::kTweak) {
            const std::size_t equals = value.find('=');
            choices.checkStates[static_cast<std::size_t>(TweakIndex(value.substr(0, equals)))] =
                value.substr(equals + 1) == "on" ? kChecked : kUnchecked;
        } else if (value == "click") {
            choices.clickOnly = true;
        } else {
            choices.clickOnly = false;
            choices.sliderValue = *ParseDelay(value);
        }
    }
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    const auto fail = [&](const std::string& message) {
        if (line.usageError.empty()) line.usageError = message;
    };
    struct Given {
        const OptionRow* row;
        std::string spelled;
    };
    std::vector<Given> given;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            const std::size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            const OptionRow* row = FindOption(name);
            if (row == nullptr) {
                const unsigned allowed = line.command != nullptr ? line.command->options : ~0u;
                fail((line.command != nullptr ? std::string(line.command->name) + ": " : std::string()) +
                     "unknown option '" + name + "'" + DidYouMean(name, OptionNames(allowed | Bit(OptionId::kVersion))));
                continue;
            }
            given.push_back({row, name});
            std::optional<std::string> value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                if (row->value.empty()) {
                    fail(std::string(row->name) + " takes no value");
                    continue;
                }
            } else if (!row->value.empty() && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0 &&
                       !(row->id == OptionId::kProfile && args[i + 1].rfind('-', 0) == 0)) {
                // An option is never taken as a value: "--profile --json" lacks its folder.
                value = args[++i];
            }
            if (!row->value.empty() && !value) {
                fail(std::string(row->name) + " takes " + std::string(row->value));
                continue;
            }
            switch (row->id) {
                case OptionId::kHelp: line.help = true; break;
                case OptionId::kVersion: line.version = true; break;
                case OptionId::kJson: line.json = true; break;
                case OptionId::kDryRun: line.dryRun = true; break;
                case OptionId::kDiff: line.diff = true; break;
                case OptionId::kCheck: line.check = true; break;
                case OptionId::kYes: line.yes = true; break;
                case OptionId::kForce: line.force = true; break;
                case OptionId::kProfile:
                    if (value->empty()) fail("--profile takes a profile folder");
                    line.profileFolder = *value;
                    break;
                case OptionId::kMode:
                case OptionId::kTweak:
                case OptionId::kMenu:
                    if (const std::string wrong = CheckChoiceValue(row->id, *value); !wrong.empty()) {
                        fail(wrong);
                    } else {
                        line.choiceOptions.emplace_back(row->id, *value);
                    }
                    break;
            }
            continue;
        }
        if (line.command == nullptr) {
            line.command = FindCommand(arg);
            if (line.command == nullptr) {
                fail("unknown command '" + arg + "'" + DidYouMean(arg, CommandNames()));
                // Nothing after an unknown command can be judged.
                break;
            }
        } else if (line.command->name == "help" && line.helpTopic.empty()) {
            line.helpTopic = arg;
        } else {
            fail(std::string(line.command->name) + ": unexpected argument '" + arg + "'");
        }
    }
    // Options the command does not take, wherever they stood.
    if (line.command != nullptr) {
        for (const Given& g : given) {
            if (g.row->id == OptionId::kVersion || (line.command->options & Bit(g.row->id)) != 0) continue;
            fail(std::string(line.command->name) + ": unknown option '" + g.spelled + "'" +
                 DidYouMean(g.spelled, OptionNames(line.command->options)));
        }
        if (line.dryRun + line.diff + line.check > 1) {
            fail("optimize: --dry-run, --diff and --check are three previews; give one");
        }
    }
    return line;
}

// One run of a command: where its text goes and, with --json, the object it
// prints at the end instead.
struct Session {
    Terminal& t;
    const CommandLine& line;
    json result = json::object();
};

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
            Report(&target.missing, FailureKind::kMissing, what, target.folder, "no such profile folder");
        } else if (!platform::FolderIsOfCurrentUser(target.folder, &whose)) {
            target.missing = whose;
            Explain(&target.missing, what, target.folder);
        }
        return target;
    }
    LocatedProfile located;
    if (!LocateProfile(located, &target.missing)) {
        Explain(&target.missing, what, located.didezuvFolder);
        return target;
    }
    target.profile = located.path;
    target.folder = located.folder;
    target.preferenceFile = located.preferenceFile;
    if (Failure whose; !platform::FolderIsOfCurrentUser(target.folder, &whose)) {
        target.missing = whose;
        Explain(&target.missing, what, target.folder);
    }
    return target;
}

void Describe(Session& s, const Target& target) {
    s.result["profile"] = target.folder.empty() ? json(nullptr) : PathJson(target.folder);
    s.result["preferenceFile"] = target.preferenceFile.empty() ? json(nullptr) : PathJson(target.preferenceFile);
}

// "found", "missing", or "not a file" for a folder (or anything else) at the path.
const char* EntryWord(const std::string& path) {
    if (platform::FileExists(path)) return "found";
    return platform::LookUpEntryState(path, nullptr) == platform::EntryState::kMissing ? "missing" : "not a file";
}

// Whether the file holds a saved choice: either of the two markers.
bool HoldsSavedChoices(const std::string& path) {
    std::string content;
    if (!platform::ReadWholeFile(path, content, nullptr)) return false;
    return content.find(kSpeedModeKey) != std::string::npos || content.find(kTweakMarkerKey) != std::string::npos;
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

// What status found, gathered once; its text and its JSON are both made
// from it.
struct StatusReport {
    bool profileOption = false;           // --profile DIR
    std::string didezuvFolder;            // without --profile
    bool didezuvFolderFound = false;
    std::string profileName;              // as profiles.ini names it; empty: none
    bool profileFolderFound = false;
    std::string profileFolder;            // with --profile
    bool hasProfile = false;
    std::string preferenceFile;
    std::string preferenceFileState;      // "found", "missing", "not a file"
    std::string backupFile;
    bool backupFileFound = false;
    bool saved = false;                   // the file holds a saved choice
    bool didezuvRunning = false;          // another process holds the profile's lock
    std::string nothingSaved;             // why nothing is, when so
    Choices choices;                      // what the window starts with
};

// Fills the report, or `failure` when the profile folder given is not there
// or the choices could not be read.
StatusReport GatherStatus(Session& s, Failure* failure) {
    StatusReport report;
    Target target = ResolveTarget(s, "Could not show the profile");
    report.profileOption = s.line.profileFolder.has_value();
    report.hasProfile = !target.missing;
    report.profileFolder = target.folder;
    if (report.profileOption) {
        if (!report.hasProfile) {
            *failure = target.missing;
            return report;
        }
    } else {
        // The profile is read once: everything shown comes from that one read.
        report.didezuvFolder = DidezuvFolderPath();
        report.didezuvFolderFound = DidezuvFolderExists();
        report.profileName = target.profile;
        report.profileFolderFound = !target.profile.empty() && platform::IsDirectory(target.folder);
        // Without a profile the choices are the design-time ones, read from
        // the path the window would use.
        if (target.profile.empty()) target.preferenceFile = GetPreferenceFilePath();
    }
    Failure readFailure;
    report.choices = LoadSavedChoices(target.preferenceFile, &readFailure);
    report.nothingSaved = "no profile";
    if (report.hasProfile) {
        report.preferenceFile = target.preferenceFile;
        report.preferenceFileState = EntryWord(target.preferenceFile);
        report.backupFile = BackupFilePath(target.preferenceFile);
        report.backupFileFound = platform::FileExists(report.backupFile);
        const bool found = report.preferenceFileState == "found";
        report.saved = found && HoldsSavedChoices(target.preferenceFile);
        report.didezuvRunning = platform::ProfileInUse(target.folder);
        report.nothingSaved = found ? "user.js holds none" : "no user.js";
    }
    // Choices that could not be read are not shown as if they were saved; a
    // folder in the file's place holds none, and the window starts without.
    if (readFailure && report.preferenceFileState != "not a file") *failure = readFailure;
    return report;
}

void PrintStatus(const StatusReport& r, std::ostream& out) {
    if (r.profileOption) {
        out << "Profile folder:   " << EscapeControlBytes(r.profileFolder) << " (found)\n";
    } else {
        out << "Didezuv folder:   " << EscapeControlBytes(r.didezuvFolder) << " (" << (r.didezuvFolderFound ? "found" : "missing") << ")\n";
        if (r.profileName.empty()) {
            out << "Profile:          none (" << EscapeControlBytes(MissingProfileReason()) << ")\n";
        } else {
            out << "Profile:          " << EscapeControlBytes(r.profileName) << " (" << (r.profileFolderFound ? "found" : "missing") << ")\n";
        }
    }
    if (!r.hasProfile) {
        // Without a profile there is no preference file to name.
        out << "Preference file:  none (no profile)\n";
        out << "Backup file:      none (no profile)\n";
    } else {
        out << "Preference file:  " << EscapeControlBytes(r.preferenceFile) << " (" << r.preferenceFileState << ")\n";
        out << "Backup file:      " << EscapeControlBytes(r.backupFile) << " (" << (r.backupFileFound ? "found" : "missing") << ")\n";
        out << "Didezuv running:  " << (r.didezuvRunning ? "yes, with this profile (close it before optimize or restore)" : "no")
            << "\n";
    }
    if (r.saved) {
        out << "Saved choices:\n";
    } else {
        out << "Saved choices:    none (" << r.nothingSaved << "); the window would start with:\n";
    }
    ChoiceLines(out, r.choices);
}

// Every key is there whatever happens; null where there is nothing.
void StatusJson(const StatusReport* r, json& result) {
    const auto text = [](const std::string& value) { return value.empty() ? json(nullptr) : PathJson(value); };
    const bool files = r != nullptr && r->hasProfile;
    result["didezuvFolder"] = r != nullptr ? text(r->didezuvFolder) : json(nullptr);
    result["profileName"] = r != nullptr ? text(r->profileName) : json(nullptr);
    result["preferenceFileState"] = files ? json(r->preferenceFileState) : json(nullptr);
    result["preferenceFileFound"] = files ? json(r->preferenceFileState == "found") : json(nullptr);
    result["backupFile"] = files ? PathJson(r->backupFile) : json(nullptr);
    result["backupFileFound"] = files ? json(r->backupFileFound) : json(nullptr);
    result["didezuvRunning"] = files ? json(r->didezuvRunning) : json(nullptr);
    result["savedChoices"] = r != nullptr && r->saved ? ChoicesJson(r->choices) : json(nullptr);
    result["choices"] = r != nullptr ? ChoicesJson(r->choices) : json(nullptr);
}

int Status(Session& s) {
    StatusJson(nullptr, s.result);
    Failure failure;
    const StatusReport report = GatherStatus(s, &failure);
    s.result["profile"] = report.profileFolder.empty() ? json(nullptr) : PathJson(report.profileFolder);
    s.result["preferenceFile"] = report.preferenceFile.empty() ? json(nullptr) : PathJson(report.preferenceFile);
    if (failure) return Failed(s, failure);
    StatusJson(&report, s.result);
    PrintStatus(report, s.t.out);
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
                        {"usedByWindow", p.Used()}});
        s.t.out << EscapeControlBytes(p.section) << "\t" << EscapeControlBytes(p.name) << "\t" << EscapeControlBytes(p.folder);
        if (p.markedDefault) s.t.out << "\t(default)";
        if (p.hasSavedChoices) s.t.out << "\t(saved choices)";
        if (p.Used()) s.t.out << "\t(used)";
        s.t.out << "\n";
    }
    s.result["profiles"] = list;
    if (failure) return Failed(s, failure);
    if (profiles.empty()) s.t.out << "profiles.ini names no profile\n";
    return kSuccess;
}

// What a real write would meet first, told without writing.
bool PredictWrite(const std::string& path, Failure* failure) {
    if (platform::CanReplaceFile(path, failure)) return true;
    Explain(failure, "Could not write the preference file", path);
    return false;
}

json LinesJson(const std::vector<std::string>& lines) {
    json list = json::array();
    for (const std::string& line : lines) list.push_back(line);
    return list;
}

// What a replacement of user.js did beside it: the user's own user.js kept
// as user.def, our old values taken out of prefs.js, or prefs.js left alone
// for a running Didezuv (--force). A prefs.js that could not be cleaned up
// fails the command, after user.js was written.
int ReportProfileChange(Session& s, const ProfileChange& change, const std::string& preferenceFile) {
    s.result["running"] = change.running;
    s.result["backedUp"] = change.backedUp;
    s.result["removedFromPrefs"] = LinesJson(change.removedFromStored);
    if (change.backedUp) {
        s.t.err << "zephrix: your own user.js (it held no saved choices) was kept as "
                << EscapeControlBytes(BackupFilePath(preferenceFile)) << "\n";
    }
    if (change.running) {
        s.t.err << "zephrix: Didezuv is running with the profile: user.js was written and prefs.js left alone; "
                   "the new choices apply at Didezuv's next start\n";
    }
    if (change.storedFailure) return Failed(s, change.storedFailure);
    return kSuccess;
}

IfRunning WhenRunning(const Session& s) { return s.line.force ? IfRunning::kWriteUserJs : IfRunning::kStop; }

int Optimize(Session& s) {
    Terminal& t = s.t;
    for (const char* key : {"wouldChange", "content", "diff"}) s.result[key] = nullptr;
    s.result["choices"] = nullptr;
    s.result["running"] = false;
    s.result["backedUp"] = false;
    s.result["removedFromPrefs"] = json::array();
    // The choices start from the saved ones, read from the file that is then
    // written; when they cannot be read, nothing is written.
    const Target target = ResolveTarget(s, "Could not write the preference file");
    Describe(s, target);
    if (target.missing) return Failed(s, target.missing);
    Failure readFailure;
    Choices choices = LoadSavedChoices(target.preferenceFile, &readFailure);
    if (readFailure) return Failed(s, readFailure);
    ApplyChoiceOptions(s.line, choices);
    s.result["choices"] = ChoicesJson(choices);

    // The selection text always has its seven fields.
    const std::string block = ComposeMiscTweakBlock(SelectionText(choices)).value_or(std::string());
    const bool preview = s.line.dryRun || s.line.diff || s.line.check;
    if (preview) {
        const std::string bytes = ComposePreferenceFile(choices.speedMode, block);
        std::string current;
        const bool exists = platform::ReadWholeFile(target.preferenceFile, current, nullptr);
        if (!exists) current.clear();
        const bool wouldChange = !exists || current != bytes;
        s.result["wouldChange"] = wouldChange;
        // A preview fails where the real run would, with the same words.
        Failure failure;
        if (wouldChange && !PredictWrite(target.preferenceFile, &failure)) return Failed(s, failure);
        // And it shows what would leave prefs.js.
        std::string stored;
        Failure storedFailure;
        const StoredPreferencesCleanup cleanup =
            PreviewStoredPreferences(target.preferenceFile, bytes, &stored, &storedFailure);
        s.result["removedFromPrefs"] = LinesJson(cleanup.removedLines);
        if (s.line.dryRun && cleanup.Changed()) {
            t.err << "zephrix: these lines would leave " << EscapeControlBytes(StoredPreferencesPath(target.preferenceFile))
                  << ":\n";
            for (const std::string& removed : cleanup.removedLines) t.err << "  " << EscapeControlBytes(removed) << "\n";
        }
        if (s.line.diff) {
            if (!DiffFits(current, bytes)) {
                return Failed(s, {FailureKind::kTooLarge, "Could not show the changes", target.preferenceFile,
                                  "a diff is shown for files of at most " + std::to_string(kDiffLineLimit) +
                                      " lines and " + std::to_string(kDiffByteLimit / (1024 * 1024)) +
                                      " MiB; this one is bigger"});
            }
            std::string text = UnifiedDiff(current, bytes, target.preferenceFile,
                                           target.preferenceFile + " (optimized)");
            if (cleanup.Changed() && DiffFits(stored, cleanup.bytes)) {
                const std::string storedPath = StoredPreferencesPath(target.preferenceFile);
                text += UnifiedDiff(stored, cleanup.bytes, storedPath, storedPath + " (optimized)");
            }
            t.out << text;
            s.result["diff"] = text;
        }
        if (s.line.dryRun) {
            t.out << bytes;
            s.result["content"] = bytes;
        }
        if (s.line.check) {
            t.out << EscapeControlBytes(target.preferenceFile)
                  << (wouldChange ? " would be rewritten\n" : " already holds these choices\n");
            if (wouldChange) return kFailed;
        }
        if (storedFailure) return Failed(s, storedFailure);
        return kSuccess;
    }
    Failure failure;
    ProfileChange change;
    const WriteResult written =
        WritePreferenceFile(choices.speedMode, target.preferenceFile, block, &failure, &change, WhenRunning(s));
    s.result["running"] = change.running;
    if (written == WriteResult::kFailed) return Failed(s, failure);
    s.result["wouldChange"] = written == WriteResult::kWritten;
    if (written == WriteResult::kUnchanged) {
        // The file is left alone: its time, its attributes and its bytes.
        t.out << EscapeControlBytes(target.preferenceFile) << " already holds these choices; it was not rewritten\n";
        return kSuccess;
    }
    s.result["changed"] = true;
    t.out << kOptimizedMessage << "\n";
    return ReportProfileChange(s, change, target.preferenceFile);
}

// What an optimize writes for each choice, starting from the profile's saved
// choices when there are any (else the window's first ones); touches no file.
int Explain(Session& s) {
    s.result["savedChoices"] = nullptr;
    Choices choices = DesignTimeChoices();
    const Target target = ResolveTarget(s, "Could not read the preference file");
    Describe(s, target);
    // A default profile that is not there explains the first choices; a
    // folder named with --profile must exist.
    if (s.line.profileFolder && target.missing) return Failed(s, target.missing);
    bool saved = false;
    if (!target.missing && HoldsSavedChoices(target.preferenceFile)) {
        Failure readFailure;
        choices = LoadSavedChoices(target.preferenceFile, &readFailure);
        if (readFailure) return Failed(s, readFailure);
        s.result["savedChoices"] = ChoicesJson(choices);
        saved = true;
    }
    s.t.out << (saved ? "From the saved choices in " + EscapeControlBytes(target.preferenceFile)
                      : std::string("From the window's first choices (nothing saved)"))
            << (s.line.choiceOptions.empty() ? ":\n" : ", with the options:\n");
    ApplyChoiceOptions(s.line, choices);
    s.result["choices"] = ChoicesJson(choices);
    s.result["preferences"] = ExplainChoices(choices, s.t.out);
    return kSuccess;
}

// True when both files can be read and hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b) {
    std::string first;
    std::string second;
    return platform::ReadWholeFile(a, first, nullptr) && platform::ReadWholeFile(b, second, nullptr) &&
           first == second;
}

int Backup(Session& s) {
    Terminal& t = s.t;
    s.result["backupFile"] = nullptr;
    const Target target = ResolveTarget(s, "Could not back up the preference file");
    Describe(s, target);
    if (target.missing) return Failed(s, target.missing);
    const std::string& preferenceFile = target.preferenceFile;
    const std::string backupFile = BackupFilePath(preferenceFile);
    s.result["backupFile"] = PathJson(backupFile);
    if (BackupFileFound(preferenceFile) && SameBytes(preferenceFile, backupFile)) {
        // Nothing to copy, and so nothing to ask.
        t.out << EscapeControlBytes(backupFile) << " already holds the bytes of " << EscapeControlBytes(preferenceFile)
              << "; nothing was copied\n";
        return kSuccess;
    }
    bool askedWithoutTerminal = false;
    // The question goes to the terminal (standard error, so that a redirected
    // standard output does not hide it); an empty answer is No.
    const MessageBoxFunction ask = [&](const Message& question) {
        if (s.line.yes) return MessageAnswer::Yes;
        if (!t.interactive) {
            askedWithoutTerminal = true;
            return MessageAnswer::No;
        }
        t.err << question.text << " [y/N] " << std::flush;
        std::string answer;
        if (!std::getline(t.in, answer)) {
            t.err << "\n";
            return MessageAnswer::No;
        }
        const bool saidYes = answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
        return saidYes ? MessageAnswer::Yes : MessageAnswer::No;
    };
    Failure failure;
    switch (BackupPreferenceFile(preferenceFile, ask, &failure)) {
        case BackupResult::Copied:
            s.result["changed"] = true;
            t.out << "Backed up " << EscapeControlBytes(preferenceFile) << " to " << EscapeControlBytes(backupFile) << "\n";
            return kSuccess;
        case BackupResult::Declined:
            if (askedWithoutTerminal) {
                return Failed(s, {FailureKind::kDeclined, "The backup file already exists and was kept", backupFile,
                                  "run 'zephrix backup --yes' to overwrite it"});
            }
            t.out << "The backup file " << EscapeControlBytes(backupFile) << " was kept.\n";
            return kSuccess;
        case BackupResult::Failed:
            break;
    }
    return Failed(s, failure);
}

int Restore(Session& s) {
    Terminal& t = s.t;
    s.result["backupFile"] = nullptr;
    s.result["running"] = false;
    s.result["backedUp"] = false;
    s.result["removedFromPrefs"] = json::array();
    const Target target = ResolveTarget(s, "Could not restore the preference file");
    Describe(s, target);
    if (target.missing) return Failed(s, target.missing);
    const std::string backupFile = BackupFilePath(target.preferenceFile);
    s.result["backupFile"] = PathJson(backupFile);
    if (platform::FileExists(target.preferenceFile) && BackupFileFound(target.preferenceFile) &&
        SameBytes(backupFile, target.preferenceFile)) {
        // Its time and attributes stay too.
        t.out << EscapeControlBytes(target.preferenceFile) << " already holds the bytes of " << EscapeControlBytes(backupFile)
              << "; it was not rewritten\n";
        return kSuccess;
    }
    Failure failure;
    const MessageBoxFunction show = [&](const Message& message) {
        t.out << message.text << "\n";
        return MessageAnswer::Ok;
    };
    ProfileChange change;
    const bool restored = RestorePreferenceFile(target.preferenceFile, show, &failure, &change, WhenRunning(s));
    s.result["running"] = change.running;
    if (!restored) return Failed(s, failure);
    s.result["changed"] = true;
    return ReportProfileChange(s, change, target.preferenceFile);
}

int RunCommand(Session& s) {
    const CommandLine& line = s.line;
    Terminal& terminal = s.t;
    if (line.command != nullptr) {
        s.result["command"] = std::string(line.command->name);
        // A command's keys are there also when its line was wrong.
        const std::string_view name = line.command->name;
        if (name == "status") StatusJson(nullptr, s.result);
        const std::vector<const char*> keys =
            name == "optimize" ? std::vector<const char*>{"choices", "wouldChange", "content", "diff", "running",
                                                          "backedUp", "removedFromPrefs"}
            : name == "explain" ? std::vector<const char*>{"choices", "savedChoices", "preferences"}
            : name == "profiles" ? std::vector<const char*>{"profiles"}
            : name == "restore" ? std::vector<const char*>{"backupFile", "running", "backedUp", "removedFromPrefs"}
            : name == "backup" ? std::vector<const char*>{"backupFile"}
                                                    : std::vector<const char*>{};
        for (const char* key : keys) s.result[key] = nullptr;
    }
    // Help and the version are shown even when the rest of the line is wrong.
    const CommandRow* topic = line.command;
    if (topic != nullptr && topic->name == "help") {
        topic = line.helpTopic.empty() ? nullptr : FindCommand(line.helpTopic);
        if (!line.helpTopic.empty() && topic == nullptr) {
            return UsageError(s, "help: unknown command '" + line.helpTopic + "'" +
                                     DidYouMean(line.helpTopic, CommandNames()));
        }
        terminal.out << (topic != nullptr ? CommandHelp(*topic) : GeneralHelp());
        return kSuccess;
    }
    if (line.help && !(line.command == nullptr && line.usageError.rfind("unknown command", 0) == 0)) {
        terminal.out << (topic != nullptr ? CommandHelp(*topic) : GeneralHelp());
        return kSuccess;
    }
    if (!line.usageError.empty()) return UsageError(s, line.usageError);
    if (line.version) {
        terminal.out << "zephrix (" << version::kTitle << ") " << version::kDisplay << "\n";
        s.result["version"] = version::kDisplay;
        return kSuccess;
    }
    if (line.command == nullptr) return UsageError(s, "no command given");
    const std::string_view command = line.command->name;
    {
        // Run by the superuser on another user's folder, everything from the
        // first look inside it on is done as that user.
        Failure failure;
        const std::string folder = line.profileFolder ? *line.profileFolder : DidezuvFolderPath();
        if (!platform::ActAsOwnerOf(folder, &failure)) {
            Explain(&failure, "Could not act as the user", folder);
            return Failed(s, failure);
        }
    }
    if (command == "status") return Status(s);
    if (command == "profiles") return Profiles(s);
    if (command == "optimize") return Optimize(s);
    if (command == "explain") return Explain(s);
    if (command == "backup") return Backup(s);
    return Restore(s);
}

}  // namespace

int Run(const std::vector<std::string>& arguments, Terminal terminal) {
    const CommandLine line = ParseCommandLine(arguments);
    // With --json the text a command prints is dropped, and one JSON object
    // takes its place; messages on standard error stay.
    std::ostringstream dropped;
    Terminal text{terminal.in, line.json ? dropped : terminal.out, terminal.err, terminal.interactive && !line.json};
    Session session{text, line, nlohmann::json::object()};
    session.result["command"] = nullptr;
    session.result["profile"] = nullptr;
    session.result["preferenceFile"] = nullptr;
    session.result["changed"] = false;
    session.result["error"] = nullptr;
    const int status = RunCommand(session);
    if (line.json) {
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
