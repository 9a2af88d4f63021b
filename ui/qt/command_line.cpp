/*
 * Turns the window program's arguments and environment into a start decision and a platform-plugin
 * choice. The environment lookup and the socket test come in as functions, so both run before any
 * toolkit object exists. DecideStart settles help, version and the no-display case;
 * PreferredPlatform picks plugins only where nothing names one.
 */
#include "ui/qt/command_line.h"

#include "zephrix_version.h"

namespace zephrix::ui::qt {

namespace {

constexpr const char* kProgram = "VozivurOzurora";

// Matches the bare option or the -platform= form; rfind at position 0 tests only the start of the
// argument.
bool IsPlatformOption(const std::string& argument) {
    return argument == "-platform" || argument == "--platform" || argument.rfind("-platform=", 0) == 0;
}

std::string HelpText() {
    return std::string("Usage: ") + kProgram + " [--help] [--version] [Qt options such as -platform NAME]\n" +
           "\n" + version::kTitle + " " + version::kDisplay +
           ": tunes the Didezuv web browser by rewriting user.js of the default\n"
           "Didezuv profile. Opens the window; needs a display (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM).\n"
           "Set APPDATA to point it at another Didezuv tree. Without a display, use the command-line\n"
           "tool zephrix, which does the same.\n";
}

}  // namespace

// The first --help, -h or --version returns before the display test, so each works without a
// display, even after a -platform option. Otherwise the window needs a -platform option or one of
// the three variables; with none it is NoDisplay with exit code 1.
StartDecision DecideStart(const std::vector<std::string>& arguments,
                          const std::function<std::string(const std::string&)>& environment) {
    bool platformGiven = false;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") return {StartAction::PrintHelp, HelpText(), 0};
        if (argument == "--version") {
            return {StartAction::PrintVersion, std::string(kProgram) + " (" + version::kTitle + ") " + version::kDisplay + "\n", 0};
        }
        if (IsPlatformOption(argument)) platformGiven = true;
    }
    if (!platformGiven && environment("DISPLAY").empty() && environment("WAYLAND_DISPLAY").empty() &&
        environment("QT_QPA_PLATFORM").empty()) {
        return {StartAction::NoDisplay,
                std::string(kProgram) +
                    ": no display to open the window on (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset); "
                    "use the command-line tool zephrix instead (zephrix --help).\n",
                1};
    }
    return {};
}

std::string PreferredPlatform(const std::vector<std::string>& arguments,
                              const std::function<std::string(const std::string&)>& environment,
                              const std::function<bool(const std::string&)>& socketExists) {
    for (const std::string& argument : arguments) {
        if (IsPlatformOption(argument)) return {};
    }
    if (!environment("QT_QPA_PLATFORM").empty()) return {};
    const std::string wayland = environment("WAYLAND_DISPLAY");
    if (wayland.empty()) return {};
    // An absolute WAYLAND_DISPLAY is the socket itself; a name is joined to XDG_RUNTIME_DIR, so
    // wayland-0 under /tmp/rt gives /tmp/rt/wayland-0. Without XDG_RUNTIME_DIR the socket stays
    // empty and only DISPLAY decides.
    std::string socket;
    if (wayland.front() == '/') {
        socket = wayland;
    } else if (const std::string runtime = environment("XDG_RUNTIME_DIR"); !runtime.empty()) {
        socket = runtime + "/" + wayland;
    }
    if (!socket.empty() && socketExists(socket)) return "wayland;xcb";
    return environment("DISPLAY").empty() ? std::string() : std::string("xcb");
}

}  // namespace zephrix::ui::qt
