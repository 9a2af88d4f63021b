/*
 * Parses zephrix's argument list into a CommandLine by matching each word against the command and
 * option tables, then checks the options once more against the command that was found. Choice
 * options (--mode, --tweak, --menu) are checked as they are read into ChoiceOption rows, which
 * ApplyChoiceOptions later folds into Choices in the order given. Every error goes through one
 * sink that keeps only the first message, while the loop reads on so that a later --json is still
 * seen. Suggestions for misspelled words come from DidYouMean, fed with the tables' names.
 */
#include "cli/command_line.h"

#include "cli/json_output.h"

namespace zephrix::cli {
namespace {

// The names of the options whose bits are set in the mask, in the table's order; a mask of ~0u
// gives every option.
std::vector<std::string> OptionNames(unsigned options) {
    std::vector<std::string> names;
    for (const OptionRow& row : kOptions) {
        if ((options & Bit(row.id)) != 0) names.emplace_back(row.name);
    }
    return names;
}

// Joins words for a message: {"a", "b", "c"} gives "a, b or c", one word gives itself, and none
// gives an empty text.
std::string Listed(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

// The position of an exact, case-sensitive match in the name array, or -1 when there is none.
template <std::size_t N>
int IndexOf(std::string_view name, const std::string_view (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i]) return static_cast<int>(i);
    }
    return -1;
}

template <std::size_t N>
std::vector<std::string> NameList(const std::string_view (&names)[N]) {
    return std::vector<std::string>(std::begin(names), std::end(names));
}

// Checks and takes apart the value of --mode, --tweak or --menu; the usage
// error when it is wrong.
std::optional<ChoiceOption> ParseChoiceValue(OptionId id, const std::string& value, std::string& wrong) {
    ChoiceOption option;
    option.id = id;
    // --mode takes only a whole name from kModeNames; its position becomes the index that
    // ApplyChoiceOptions casts to SpeedMode.
    if (id == OptionId::kMode) {
        option.index = IndexOf(value, kModeNames);
        if (option.index >= 0) return option;
        wrong = "--mode takes " + Listed(NameList(kModeNames)) + ", not '" + value + "'" +
                DidYouMean(value, NameList(kModeNames));
        return std::nullopt;
    }
    if (id == OptionId::kTweak) {
        // Without '=' the whole value is the name and the state stays empty, so "--tweak NAME"
        // fails for lacking on or off; an unknown name is reported before the state is looked at.
        const std::size_t equals = value.find('=');
        const std::string name = value.substr(0, equals);
        option.index = IndexOf(name, kTweakNames);
        if (option.index < 0) {
            wrong = "--tweak: unknown tweak '" + name + "' (" + Listed(NameList(kTweakNames)) + ")" +
                    DidYouMean(name, NameList(kTweakNames));
            return std::nullopt;
        }
        const std::string state = equals == std::string::npos ? std::string() : value.substr(equals + 1);
        if (state != "on" && state != "off") {
            wrong = "--tweak takes NAME=on or NAME=off, not '" + value + "'";
            return std::nullopt;
        }
        option.on = state == "on";
        return option;
    }
    // "click" leaves delay empty, which ApplyChoiceOptions reads as click-only.
    if (value == "click") return option;
    option.delay = ParseMenuDelay(value);
    if (option.delay) return option;
    wrong = "--menu takes click or a whole number of milliseconds from " + std::to_string(kMinMenuDelay) + " to " +
            std::to_string(kMaxMenuDelay) + ", not '" + value + "'";
    return std::nullopt;
}

}  // namespace

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const CommandRow& row : kCommands) names.emplace_back(row.name);
    return names;
}

// An empty text when Suggest finds nothing close, so the result can always be appended to a
// message.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates) {
    const std::optional<std::string> suggestion = Suggest(word, candidates);
    return suggestion ? "; did you mean '" + *suggestion + "'?" : std::string();
}

std::optional<std::int32_t> ParseMenuDelay(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    // "0250" goes 0, 2, 25, 250: leading zeros add nothing, and any other character, a sign or a
    // space included, rejects the whole text.
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Past the greatest value no more digits can bring it back.
        if (value > kMaxMenuDelay) return std::nullopt;
    }
    // The lower bound is checked only at the end, because a prefix of a valid number can be below
    // it.
    if (value < kMinMenuDelay) return std::nullopt;
    return value;
}

void ApplyChoiceOptions(const CommandLine& line, Choices& choices) {
    // Options apply in the order given, so with two --mode options, or the same --tweak twice, the
    // last one is in force.
    for (const ChoiceOption& option : line.choiceOptions) {
        switch (option.id) {
            case OptionId::kMode: choices.speedMode = static_cast<SpeedMode>(option.index); break;
            case OptionId::kTweak:
                choices.checkStates[static_cast<std::size_t>(option.index)] = option.on ? kChecked : kUnchecked;
                break;
            // Only --menu reaches here; a click sets clickOnly and keeps the former slider value.
            default:
                choices.clickOnly = !option.delay;
                if (option.delay) choices.sliderValue = *option.delay;
                break;
        }
    }
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // Keeps the first usage error only; later calls change nothing, but parsing goes on.
    const auto fail = [&](const std::string& message) {
        if (line.usageError.empty()) line.usageError = message;
    };
    // Each recognised option as spelled, so that those the command does not take can be reported
    // once the command is known, wherever they stood.
    struct Given {
        const OptionRow* row;
        std::string spelled;
    };
    std::vector<Given> given;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (line.unknownCommand) {
            // Nothing after an unknown command can be judged, but --json still
            // asks for the error as JSON.
            if (!optionsEnded && arg == "--json") line.json = true;
            if (!optionsEnded && arg == "--") optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is not an option: it falls through to be read as a command or an argument.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            const std::size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            const OptionRow* row = FindOption(name);
            if (row == nullptr) {
                // Before a command is known every option is a candidate; --version is added
                // because every command accepts it.
                const unsigned allowed = line.command != nullptr ? line.command->options : ~0u;
                fail((line.command != nullptr ? std::string(line.command->name) + ": " : std::string()) +
                     "unknown option '" + name + "'" + DidYouMean(name, OptionNames(allowed | Bit(OptionId::kVersion))));
                continue;
            }
            // Recorded before its value is checked, so an option with a bad value is still judged
            // against the command.
            given.push_back({row, name});
            // A value comes after '=' or from the next word; a next word starting with "--" is
            // never taken, and for --profile neither is one starting with '-'.
            std::optional<std::string> value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                if (row->value.empty()) {
                    fail(std::string(row->name) + " takes no value");
                    continue;
                }
            } else if (!row->value.empty() && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0 &&
                       !(row->id == OptionId::kProfile && args[i + 1].rfind('-', 0) == 0)) {
                // An option is never taken as a value: "--profile --json" lacks its value.
                value = args[++i];
            }
            // Past this check an option that takes a value has one, so the switch below may
            // dereference value.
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
                    // An empty --profile is reported, and stored all the same.
                    if (value->empty()) fail("--profile takes a profile folder or a profile's name");
                    line.profile = *value;
                    break;
                case OptionId::kAllProfiles: line.allProfiles = true; break;
                case OptionId::kMode:
                case OptionId::kTweak:
                case OptionId::kMenu: {
                    std::string wrong;
                    if (std::optional<ChoiceOption> option = ParseChoiceValue(row->id, *value, wrong)) {
                        line.choiceOptions.push_back(*option);
                    } else {
                        fail(wrong);
                    }
                    break;
                }
            }
            continue;
        }
        if (line.command == nullptr) {
            line.command = FindCommand(arg);
            if (line.command == nullptr) {
                fail("unknown command '" + arg + "'" + DidYouMean(arg, CommandNames()));
                // True only when this message became the usage error, that is when nothing wrong
                // was found earlier; from then on only --json and -- are noticed.
                line.unknownCommand = line.usageError.rfind("unknown command", 0) == 0;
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
            // --version is accepted with any command.
            if (g.row->id == OptionId::kVersion || (line.command->options & Bit(g.row->id)) != 0) continue;
            fail(std::string(line.command->name) + ": unknown option '" + g.spelled + "'" +
                 DidYouMean(g.spelled, OptionNames(line.command->options)));
        }
        if (line.allProfiles && line.profile) {
            fail(std::string(line.command->name) + ": --all-profiles and --profile cannot go together; give one");
        }
        // The flags add up as 0 or 1 each, so any two previews together fail.
        if (line.dryRun + line.diff + line.check > 1) {
            fail(std::string(line.command->name) + ": --dry-run, --diff and --check are three previews; give one");
        }
    }
    return line;
}

}  // namespace zephrix::cli
