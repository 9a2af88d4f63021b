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

// The platform plugins to ask the toolkit for, in order, when neither a
// -platform option nor QT_QPA_PLATFORM names one: "wayland;xcb" (Wayland, and
// X11 where the Wayland plugin is not installed) where WAYLAND_DISPLAY names a
// compositor socket that exists (an absolute path, or a name in
// XDG_RUNTIME_DIR); "xcb" where that socket is missing but DISPLAY is set, so
// that a session whose compositor is gone still opens on X11 without a word
// from the Wayland plugin; otherwise empty, the toolkit's own choice.
std::string PreferredPlatform(const std::vector<std::string>& arguments,
                              const std::function<std::string(const std::string&)>& environment,
                              const std::function<bool(const std::string&)>& socketExists);

}  // namespace zephrix::ui::qt
