#pragma once

// What the window program does with its command line, decided before any
// toolkit object exists, so that --help and --version work without a display.

#include <functional>
#include <string>
#include <vector>

namespace zephrix::ui::qt {

enum class StartAction { ShowWindow, PrintHelp, PrintVersion, NoDisplay };

struct StartDecision {
    StartAction action = StartAction::ShowWindow;
    std::string text;  // what to print (standard output for help and version, standard error otherwise)
    int exitCode = 0;
};

// `arguments` without the program's name; `environment` looks a variable up
// (empty when unset). Options it does not know are left to the toolkit.
StartDecision DecideStart(const std::vector<std::string>& arguments,
                          const std::function<std::string(const std::string&)>& environment);

}  // namespace zephrix::ui::qt
