#pragma once

// A command line of zephrix taken apart against the command table: the
// command, its options and their values, each checked once.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "optimizer/saved_choices.h"

namespace zephrix::cli {

// One --mode, --tweak or --menu, as given and already checked.
struct ChoiceOption {
    OptionId id = OptionId::kMode;
    int index = 0;                     // --mode: the speed mode; --tweak: the tweak's check box
    bool on = false;                   // --tweak: on or off
    std::optional<std::int32_t> delay; // --menu: the delay in ms; nullopt: click
};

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
    // --profile: a profile folder, or a profile's Name in profiles.ini.
    std::optional<std::string> profile;
    bool allProfiles = false;
    // --mode, --tweak and --menu in the order given.
    std::vector<ChoiceOption> choiceOptions;
    // The first wrong thing found; the rest of the line is still read for --json.
    std::string usageError;
    // The usage error was an unknown command: --help shows the general help.
    bool unknownCommand = false;

    bool Preview() const { return dryRun || diff || check; }
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The choices with the line's --mode, --tweak and --menu applied in order.
void ApplyChoiceOptions(const CommandLine& line, Choices& choices);

// The names of the commands and of the options a command takes, for the
// suggestions.
std::vector<std::string> CommandNames();

// "; did you mean 'status'?" when one of the candidates is close to `word`.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates);

// A menu delay as the command line takes it: digits only (leading zeros
// allowed), from the slider's least to its greatest value.
std::optional<std::int32_t> ParseMenuDelay(std::string_view text);

}  // namespace zephrix::cli
