#pragma once

// One run of a command of zephrix: where its text goes, the JSON object it
// prints at the end instead with --json, and the pieces every command shares:
// its one-line failures, the profile it works on, the saved choices.

#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command_line.h"
#include "cli/zephrix_cli.h"
#include "optimizer/saved_choices.h"
#include "platform/failure.h"

namespace zephrix::cli {

struct Session {
    Terminal& t;
    const CommandLine& line;
    nlohmann::json result = nlohmann::json::object();
};

// A wrong command line: one line on standard error, exit status 2.
int UsageError(Session& s, const std::string& message);

// A failure: one line on standard error, "error" in the JSON, exit status 1.
int Failed(Session& s, const Failure& failure);

// The profile a command works on: the folder given with --profile, or the
// one profiles.ini names. `missing` is filled when there is none; a folder
// that does not exist is never created.
struct Target {
    std::string profile;  // as profiles.ini gives it; empty with --profile
    std::string folder;
    std::string preferenceFile;
    Failure missing;
};
Target ResolveTarget(const Session& s, const std::string& action);

// Sets "profile" and "preferenceFile" of the JSON from the target.
void Describe(Session& s, const Target& target);

// "found", "missing", or "not a file" for a folder (or anything else) at the path.
const char* EntryWord(const std::string& path);

// Whether the file holds a saved choice: either of the two markers.
bool HoldsSavedChoices(const std::string& path);

// The choices as lines of text: the mode, the six tweaks, the menus.
void ChoiceLines(std::ostream& out, const Choices& choices);

nlohmann::json LinesJson(const std::vector<std::string>& lines);

}  // namespace zephrix::cli
