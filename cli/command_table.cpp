/*
 * Builds the user-facing text of zephrix from the kOptions and kCommands tables: option and
 * command lookup, a closest-match suggestion for mistyped words, the general and per-command help
 * pages, and a bash completion script. Help pages go through OptionLines, which keeps the table
 * rows set in an option bitmask and pads each into a 28-column field. The completion script is one
 * string with word lists from the tables spliced in, so a change to a row reaches help and
 * completion alike. The functions hold no state of their own.
 */
#include "cli/command_table.h"

#include <algorithm>
#include <sstream>

#include "cli/json_output.h"
#include "optimizer/tweak_selection.h"

namespace zephrix::cli {
namespace {

// Letters added, dropped, changed or two neighbours swapped ("stauts").
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b, so the table
    // has (|a|+1)×(|b|+1) cells.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Turning a prefix of length i into the empty word, or the reverse, takes i steps; these edges
    // seed the recurrence.
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The cheapest of a deletion, an insertion, or a substitution that is free when the
            // two letters match.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap of two neighbours counts as one step: for "stauts" against "status", "ut"
            // against "tu" costs 1 instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The separator goes only between words, so an empty list gives an empty string and one word comes
// back unchanged.
std::string Join(const std::vector<std::string>& words, const char* separator = " ") {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += separator;
        text += word;
    }
    return text;
}

// Copies kTweakNames into strings so that Join can take them.
std::vector<std::string> TweakNameList() {
    std::vector<std::string> names;
    for (const std::string_view name : kTweakNames) names.emplace_back(name);
    return names;
}

// "  --mode fast|medium|slow  the Internet ..." with the help aligned.
void OptionLines(std::ostream& out, unsigned options) {
    // Rows come out in kOptions order, not in bit order, so the table's order is the help's order.
    for (const OptionRow& row : kOptions) {
        if ((options & Bit(row.id)) == 0) continue;
        std::string head = "  ";
        if (!row.shortName.empty()) head += std::string(row.shortName) + ", ";
        head += row.name;
        if (!row.value.empty()) head += " " + std::string(row.value);
        // Pads to column 28 and leaves at least two spaces: "  --mode fast|medium|slow" is 25 long
        // and becomes 28, while a 30-letter head would become 32 and push its help text right.
        head.resize(std::max<std::size_t>(head.size() + 2, 28), ' ');
        out << head << row.help << "\n";
        if (row.id == OptionId::kTweak) {
            // An extra line under --tweak, indented to the help column, lists the names it
            // accepts.
            out << std::string(28, ' ') << "NAME: " << Join(TweakNameList(), ", ") << "\n";
        }
        if (row.id == OptionId::kMenu) {
            // States the range of milliseconds that --menu takes.
            out << std::string(28, ' ') << "MS: " << kMinMenuDelay << " to " << kMaxMenuDelay << "\n";
        }
    }
}

// These notes are shared by the general help and by the help of each command that takes --profile.
constexpr const char* kProfileNote =
    "The profile is the one Didezuv starts with: its installation's profile in\n"
    "profiles.ini, else the one marked Default=1, else [Profile0]. profiles.ini is\n"
    "in $APPDATA/Mozilla/Didezuv when APPDATA is set, else in ~/.mozilla/didezuv\n"
    "when that folder exists, else in $XDG_CONFIG_HOME/mozilla/didezuv (default\n"
    "~/.config/mozilla/didezuv).\n"
    "--profile takes a folder or the Name of a profile in profiles.ini; a folder\n"
    "wins when both exist.\n";
constexpr const char* kAllProfilesNote =
    "--all-profiles runs the command on every profile of profiles.ini in turn:\n"
    "each line is prefixed by its profile, --json prints an array of one object\n"
    "per profile, and one failure stops none of the others.\n";
constexpr const char* kExitNote = "Exit status: 0 success, 1 the operation failed (for any profile), 2 wrong usage.\n";

}  // namespace

// A linear scan that matches the long or the short name and returns a pointer into the static
// table, or nullptr. The empty check keeps an empty shortName from matching an empty name.
const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& row : kOptions) {
        if (name == row.name || (!row.shortName.empty() && name == row.shortName)) return &row;
    }
    return nullptr;
}

// Exact match on the name only; there is no short form for commands.
const CommandRow* FindCommand(std::string_view name) {
    for (const CommandRow& row : kCommands) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

// Returns the candidate with the smallest edit distance within its allowance, or nothing when none
// is close enough.
std::optional<std::string> Suggest(std::string_view word, const std::vector<std::string>& candidates) {
    std::optional<std::string> best;
    std::size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = EditDistance(word, candidate);
        // A third of the word may be wrong, at least one letter: "stauts", "--verison".
        const std::size_t allowed = std::max<std::size_t>(1, std::min(word.size(), candidate.size()) / 3);
        // The strict "<" keeps the earlier candidate on a tie, so the order of candidates decides
        // ties. The initial bestDistance is never compared because best is still empty.
        if (distance <= allowed && (!best || distance < bestDistance)) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// --mode offers its names, --tweak offers every NAME=on and NAME=off, and --menu offers only
// "click" because MS is a free number. Every other option, --profile among them, gets no words.
std::vector<std::string> ValueWords(OptionId id) {
    std::vector<std::string> words;
    switch (id) {
        case OptionId::kMode:
            for (const std::string_view name : kModeNames) words.emplace_back(name);
            break;
        case OptionId::kMenu: words.emplace_back("click"); break;
        case OptionId::kTweak:
            for (const std::string_view name : kTweakNames) {
                words.push_back(std::string(name) + "=on");
                words.push_back(std::string(name) + "=off");
            }
            break;
        default: break;
    }
    return words;
}

std::string GeneralHelp() {
    std::ostringstream out;
    out << "Usage: zephrix COMMAND [OPTIONS]\n"
           "Tunes the Didezuv web browser by rewriting user.js in its default profile.\n"
           "Close Didezuv before you optimize or restore.\n\nCommands:\n";
    for (const CommandRow& row : kCommands) {
        std::string name(row.name);
        // resize also cuts, so a command name must stay within 10 letters for the list to show it
        // whole.
        name.resize(10, ' ');
        out << "  " << name << "  " << row.summary << "\n";
    }
    out << "\nOptions go before or after the command. 'zephrix COMMAND --help' shows a command's own.\n"
           "Options of every command:\n";
    // The general page lists only the options that every command takes, plus --version.
    OptionLines(out, kEveryCommand | Bit(OptionId::kVersion));
    out << "\n" << kProfileNote << kAllProfilesNote << kExitNote;
    return out.str();
}

std::string CommandHelp(const CommandRow& command) {
    std::ostringstream out;
    // Only "help" takes a command word instead of options.
    out << "Usage: zephrix " << command.name << (command.name == "help" ? " [COMMAND]" : " [OPTIONS]") << "\n"
        << command.description << "\nOptions:\n";
    OptionLines(out, command.options);
    // The JSON key note is left out for "help", which has no keys of its own.
    if ((command.options & Bit(OptionId::kJson)) != 0 && command.name != "help") {
        out << "\nWith --json the keys of the object are the same whatever happens (null where there is\n"
               "nothing); \"error\" holds {\"what\", \"path\", \"reason\"} on failure. See man zephrix.\n";
    }
    // The profile, all-profiles and exit notes appear only for commands that choose a profile; the
    // all-profiles note also needs that option.
    if ((command.options & Bit(OptionId::kProfile)) != 0) {
        out << "\n" << kProfileNote;
        if ((command.options & Bit(OptionId::kAllProfiles)) != 0) out << kAllProfilesNote;
        out << kExitNote;
    }
    return out.str();
}

std::string BashCompletionScript() {
    std::vector<std::string> commands;
    for (const CommandRow& row : kCommands) commands.emplace_back(row.name);
    std::vector<std::string> allOptions;
    // The options that take a value; the script uses them to skip the word that follows such an
    // option and to know when the current word is a value.
    std::vector<std::string> valued;
    for (const OptionRow& row : kOptions) {
        allOptions.emplace_back(row.name);
        if (!row.value.empty()) valued.emplace_back(row.name);
    }
    // "status:--json": each option a command takes; --help and --version go
    // with any command.
    std::vector<std::string> accepted = {"*:--help", "*:-h", "*:--version"};
    // Adds a "command:option" pair for each option bit a command sets, under both the long name
    // and any short name.
    for (const CommandRow& row : kCommands) {
        for (const OptionRow& option : kOptions) {
            if ((row.options & Bit(option.id)) == 0) continue;
            accepted.push_back(std::string(row.name) + ":" + std::string(option.name));
            if (!option.shortName.empty()) accepted.push_back(std::string(row.name) + ":" + std::string(option.shortName));
        }
    }
    std::ostringstream out;
    // The script first finds the command, which is the first bare word, and the options already
    // typed, without their "=value". A second bare word ends completion. It then decides whether
    // the current word is a value, either after a valued option or as "--opt=val".
    out << "# Bash completion for zephrix, generated from its tables: commands, options,\n"
           "# values of --mode, --menu and --tweak, and profile folders. Needs nothing\n"
           "# but bash itself, and works whether or not \"=\" is in COMP_WORDBREAKS.\n"
           "_zephrix() {\n"
           "  local i w cur prev command='' words=() typed=()\n"
           "  # The words as typed: bash splits \"--mode=fast\" at \"=\" when \"=\" is a\n"
           "  # word break; join the pieces again.\n"
           "  for ((i = 0; i <= COMP_CWORD; i++)); do\n"
           "    w=${COMP_WORDS[i]}\n"
           "    if ((i > 1)) && [[ $w == = || ${COMP_WORDS[i-1]} == = ]]; then\n"
           "      words[${#words[@]}-1]+=$w\n"
           "    else\n"
           "      words+=(\"$w\")\n"
           "    fi\n"
           "  done\n"
           "  cur=${words[${#words[@]}-1]}\n"
           "  prev=''\n"
           "  ((${#words[@]} > 1)) && prev=${words[${#words[@]}-2]}\n"
           "  for ((i = 1; i < ${#words[@]} - 1; i++)); do\n"
           "    case ${words[i]} in\n"
           "      " << Join(valued, "|") << ") typed+=(\"${words[i]}\"); ((i++)) ;;\n"
           "      -*) typed+=(\"${words[i]%%=*}\") ;;\n"
           "      *) [[ -n $command ]] && return  # a second word: nothing follows it\n"
           "         command=${words[i]} ;;\n"
           "    esac\n"
           "  done\n"
           "  local value option='' replies=()\n"
           "  case $prev in\n"
           "    " << Join(valued, "|") << ") option=$prev value=$cur ;;\n"
           "  esac\n"
           "  if [[ -z $option && $cur == --*=* ]]; then option=${cur%%=*} value=${cur#*=}; fi\n"
           "  if [[ -n $option ]]; then\n"
           "    case $option in\n";
    // One case branch for each option that takes a value.
    for (const OptionRow& row : kOptions) {
        if (row.value.empty()) continue;
        out << "      " << row.name << ")\n";
        // The tool lists the profiles with stdin closed and stderr dropped, so completion cannot
        // wait for input or print over the prompt. Folder names are filled in first, so a Name
        // that is also a folder is skipped.
        if (row.id == OptionId::kProfile) {
            // Folders, and the Names of the profiles as the tool itself lists
            // them (one "name" key a line in its JSON); a Name that is also a
            // folder's is offered once.
            out << "        value=${value//\\\\/}  # a typed \\ quotes the next character\n"
                   "        mapfile -t replies < <(compgen -d -- \"$value\")\n"
                   "        local line name\n"
                   "        local -A offered=()\n"
                   "        for name in \"${replies[@]}\"; do offered[$name]=1; done\n"
                   "        while IFS= read -r line; do\n"
                   "          [[ $line =~ ^\\ *\\\"name\\\":\\ \\\"(.*)\\\",?$ ]] || continue\n"
                   "          name=${BASH_REMATCH[1]//\\\\\\\"/\\\"}\n"
                   "          name=${name//\\\\\\\\/\\\\}\n"
                   "          [[ -n $name && $name == \"$value\"* && -z ${offered[$name]:-} ]] || continue\n"
                   "          offered[$name]=1\n"
                   "          replies+=(\"$name\")\n"
                   "        done < <(command \"${COMP_WORDS[0]}\" profiles --json 2>/dev/null </dev/null)\n"
                   "        compopt -o filenames 2>/dev/null ;;\n";
        } else if (row.id == OptionId::kTweak) {
            // Once "=" is typed, a known name completes to NAME=on or NAME=off. Before that, "a=
            // b=" style words are offered with nospace, so the value can be typed straight after.
            out << "        if [[ $value == *=* ]]; then\n"
                   "          case ${value%%=*} in\n"
                   "            " << Join(TweakNameList(), "|") << ")\n"
                   "              mapfile -t replies < <(compgen -W \"${value%%=*}=on ${value%%=*}=off\" -- \"$value\") ;;\n"
                   "          esac\n"
                   "        else\n"
                   "          mapfile -t replies < <(compgen -W \"" << Join(TweakNameList(), "= ") << "=\" -- \"$value\")\n"
                   "          compopt -o nospace 2>/dev/null\n"
                   "        fi ;;\n";
        } else {
            // Covers --mode and --menu, whose words come from ValueWords.
            std::vector<std::string> words = ValueWords(row.id);
            out << "        mapfile -t replies < <(compgen -W \"" << Join(words) << "\" -- \"$value\") ;;\n";
        }
    }
    // When the value was typed after "=" in the same word, "option=" is put back before each
    // reply.
    out << "    esac\n"
           "    # The part of the word before the value, when typed in the same word.\n"
           "    [[ $option != \"$prev\" ]] && replies=(\"${replies[@]/#/$option=}\")\n"
           "  elif [[ $cur == -* ]]; then\n"
           "    case $command in\n"
           "      '') mapfile -t replies < <(compgen -W \"" << Join(allOptions) << "\" -- \"$cur\") ;;\n";
    // After a command, only the options its bitmask sets are offered; before any command, all
    // options are.
    for (const CommandRow& row : kCommands) {
        std::vector<std::string> names;
        for (const OptionRow& option : kOptions) {
            if ((row.options & Bit(option.id)) != 0) names.emplace_back(option.name);
        }
        out << "      " << row.name << ") mapfile -t replies < <(compgen -W \"" << Join(names) << "\" -- \"$cur\") ;;\n";
    }
    // Before a command, only the commands whose "command:option" pairs cover every option typed so
    // far are offered. After "help", the command names are offered.
    out << "    esac\n"
           "  elif [[ -z $command ]]; then\n"
           "    # Only the commands that take every option typed before them.\n"
           "    local c o ok\n"
           "    for c in " << Join(commands) << "; do\n"
           "      [[ $c == \"$cur\"* ]] || continue\n"
           "      ok=1\n"
           "      for o in \"${typed[@]}\"; do\n"
           "        case $c:$o in\n"
           "          " << Join(accepted, "|") << ") ;;\n"
           "          *) ok=0 ;;\n"
           "        esac\n"
           "      done\n"
           "      ((ok)) && replies+=(\"$c\")\n"
           "    done\n"
           "  elif [[ $command == help ]]; then\n"
           "    mapfile -t replies < <(compgen -W \"" << Join(commands) << "\" -- \"$cur\")\n"
           "  fi\n"
           "  # bash replaces only what follows the last \"=\" when \"=\" breaks words.\n"
           "  if [[ $cur == *=* && $COMP_WORDBREAKS == *=* ]]; then\n"
           "    local typed=${cur%=*}=\n"
           "    replies=(\"${replies[@]#\"$typed\"}\")\n"
           "  fi\n"
           "  COMPREPLY=(\"${replies[@]}\")\n"
           "}\n"
           "complete -F _zephrix zephrix\n";
    // The script is returned as text; it is not installed or run here.
    return out.str();
}

}  // namespace zephrix::cli
