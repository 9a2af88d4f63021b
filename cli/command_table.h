#pragma once

// The commands and options of zephrix, in one table: the parser, the help
// texts, the help page and the bash completion are all built from it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zephrix::cli {

enum class OptionId : std::uint8_t {
    kProfile, kJson, kHelp, kVersion, kMode, kTweak, kMenu, kDryRun, kDiff, kCheck, kYes, kForce, kAllProfiles
};

struct OptionRow {
    OptionId id;
    std::string_view name;       // "--mode"
    std::string_view shortName;  // "-y", or empty
    std::string_view value;      // what it takes ("DIR"), or empty for a switch
    std::string_view help;
};

inline constexpr OptionRow kOptions[] = {
    {OptionId::kMode, "--mode", "", "fast|medium|slow", "the Internet connection's speed"},
    {OptionId::kTweak, "--tweak", "", "NAME=on|off", "switch one tweak (may be repeated)"},
    {OptionId::kMenu, "--menu", "", "click|MS", "open menus on click only, or automatically after MS milliseconds"},
    {OptionId::kDryRun, "--dry-run", "", "",
     "print the bytes it would write, whole; write nothing (with --json in \"content\", for at most 4 MiB)"},
    {OptionId::kDiff, "--diff", "", "", "print a unified diff from the current user.js to the new one; write nothing"},
    {OptionId::kCheck, "--check", "", "",
     "write nothing; exit 0 when nothing would change, else 1"},
    {OptionId::kYes, "--yes", "-y", "", "overwrite an existing backup without asking"},
    {OptionId::kForce, "--force", "", "",
     "write user.js also while Didezuv runs with the profile (prefs.js is left alone; the choices apply at its next start)"},
    {OptionId::kProfile, "--profile", "", "DIR|NAME",
     "work on the profile folder DIR, or on the profile named NAME in profiles.ini (a folder wins)"},
    {OptionId::kAllProfiles, "--all-profiles", "", "", "work on every profile of profiles.ini in turn"},
    {OptionId::kJson, "--json", "", "", "print one JSON object instead of text"},
    {OptionId::kHelp, "--help", "-h", "", "show this help"},
    {OptionId::kVersion, "--version", "", "", "show the version"},
};

constexpr unsigned Bit(OptionId id) { return 1u << static_cast<unsigned>(id); }
inline constexpr unsigned kChoiceOptions = Bit(OptionId::kMode) | Bit(OptionId::kTweak) | Bit(OptionId::kMenu);
inline constexpr unsigned kEveryCommand = Bit(OptionId::kJson) | Bit(OptionId::kHelp);
// The options that choose the profile of a command that works on one or on each.
inline constexpr unsigned kProfileOptions = Bit(OptionId::kProfile) | Bit(OptionId::kAllProfiles);

struct Session;
// Runs a command; returns its exit status.
using CommandHandler = int (*)(Session& session);

// The handlers, one per command (cli/command_*.cpp).
int RunStatus(Session& session);
int RunProfiles(Session& session);
int RunExplain(Session& session);
int RunOptimize(Session& session);
int RunBackup(Session& session);
int RunRestore(Session& session);
int RunHelp(Session& session);

// The keys of every command's JSON object, and then each command's own: with
// --json the object has exactly these, whatever happens (null where there is
// nothing).
inline constexpr std::string_view kCommonJsonKeys[] = {"command", "profile", "preferenceFile", "changed", "error"};
inline constexpr std::string_view kStatusJsonKeys[] = {
    "didezuvFolder", "profileName", "profileSection", "profileReason", "preferenceFileState", "preferenceFileFound",
    "backupFile", "backupFileFound", "backupFileState", "backupFileHolds", "didezuvRunning", "inForce", "savedChoices",
    "choices"};
inline constexpr std::string_view kProfilesJsonKeys[] = {"profiles"};
inline constexpr std::string_view kExplainJsonKeys[] = {"choices", "savedChoices", "preferences"};
inline constexpr std::string_view kOptimizeJsonKeys[] = {"choices", "wouldChange", "content", "diff",
                                                         "didezuvRunning", "keptUserJsAs", "removedFromPrefs",
                                                         "restoredToPrefs"};
inline constexpr std::string_view kBackupJsonKeys[] = {"backupFile"};
inline constexpr std::string_view kRestoreJsonKeys[] = {"backupFile", "wouldChange", "content", "diff",
                                                        "didezuvRunning", "keptUserJsAs", "removedFromPrefs",
                                                         "restoredToPrefs"};

struct CommandRow {
    std::string_view name;
    std::string_view summary;      // one line in the list of commands
    std::string_view description;  // the command's own help, before its options
    unsigned options;              // Bit(...) of every option it takes
    CommandHandler run;
    std::span<const std::string_view> jsonKeys;  // its own keys, after kCommonJsonKeys
};

inline constexpr unsigned kPreviewOptions = Bit(OptionId::kDryRun) | Bit(OptionId::kDiff) | Bit(OptionId::kCheck);

inline constexpr CommandRow kCommands[] = {
    {"status", "show the profile, its files and the saved choices",
     "Shows the profile and why it is the one, its preference file and backup, whether Didezuv\n"
     "runs with the profile, and the saved choices; without saved choices, the choices the window\n"
     "would start with, labelled so.\n",
     kEveryCommand | kProfileOptions, RunStatus, kStatusJsonKeys},
    {"profiles", "list every profile profiles.ini names, and the one used",
     "Lists every profile that profiles.ini names in columns (section, name, folder, marks): the\n"
     "one marked Default=1, the ones with saved choices, a bad entry, and the one Didezuv uses\n"
     "(and so the window and the other commands), with why.\n",
     kEveryCommand, RunProfiles, kProfilesJsonKeys},
    {"explain", "show the preferences each choice writes and what they do",
     "Shows the preferences an optimize would write for each choice and what they do. Starts\n"
     "from the profile's saved choices (the window's first choices when there are none), then\n"
     "applies the options. Touches no file.\n",
     kEveryCommand | kChoiceOptions | Bit(OptionId::kProfile), RunExplain, kExplainJsonKeys},
    {"optimize", "write user.js from the saved choices and the options",
     "Writes user.js from the saved choices with the options applied. A user.js that already\n"
     "holds the new bytes is not rewritten. Takes back out of Didezuv's prefs.js the values the\n"
     "old user.js gave and the new one does not. A user.js of your own (no saved choices in it)\n"
     "is first kept as user.def when there is none. Fails while Didezuv runs with the profile.\n",
     kEveryCommand | kChoiceOptions | kPreviewOptions | Bit(OptionId::kForce) | kProfileOptions, RunOptimize,
     kOptimizeJsonKeys},
    {"backup", "copy user.js to user.def beside it",
     "Copies user.js to user.def beside it. When user.def exists and holds other bytes, asks\n"
     "first (on a terminal; the answer defaults to No) or, without a terminal, keeps it and fails.\n",
     kEveryCommand | Bit(OptionId::kYes) | kProfileOptions, RunBackup, kBackupJsonKeys},
    {"restore", "put user.def back in place of user.js",
     "Puts user.def back in place of user.js, in one step, and takes back out of Didezuv's\n"
     "prefs.js the values the old user.js gave and user.def does not. Fails while Didezuv runs\n"
     "with the profile, and without a user.def to restore.\n",
     kEveryCommand | kPreviewOptions | Bit(OptionId::kForce) | kProfileOptions, RunRestore,
     kRestoreJsonKeys},
    {"help", "show the help of a command", "Shows the help of COMMAND, or this list.\n", kEveryCommand, RunHelp, {}},
};

const OptionRow* FindOption(std::string_view name);  // by its long or short name
const CommandRow* FindCommand(std::string_view name);

// The closest of `candidates` to a mistyped `word`, when one is close enough.
std::optional<std::string> Suggest(std::string_view word, const std::vector<std::string>& candidates);

// The words an option's value can be, for completion: "fast", "no-blink=on", ...
// (empty for a folder or a free number).
std::vector<std::string> ValueWords(OptionId id);

// The general help and one command's.
std::string GeneralHelp();
std::string CommandHelp(const CommandRow& command);

// The bash completion script, with every word taken from the tables.
std::string BashCompletionScript();

}  // namespace zephrix::cli
