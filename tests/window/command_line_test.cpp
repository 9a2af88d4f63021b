// The window program's command line, decided before the toolkit starts.

#include "ui/qt/command_line.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zephrix::ui::qt {
namespace {

// Each case is one command line and one environment, together with the action and exit code
// DecideStart must pick for them.
struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    StartAction action;
    int exitCode;
};

// Lets googletest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class DecideStartCases : public ::testing::TestWithParam<Case> {};

TEST_P(DecideStartCases, ChoosesTheAction) {
    const Case& c = GetParam();
    // The environment is given to DecideStart as a lookup, and a name that is not in the map reads
    // as an empty string. As a result, a missing variable and an empty one look alike, which
    // EmptyDisplayIsNone relies on.
    const StartDecision decision = DecideStart(c.arguments, [&c](const std::string& name) {
        const auto found = c.environment.find(name);
        return found == c.environment.end() ? std::string() : found->second;
    });
    EXPECT_EQ(decision.action, c.action);
    EXPECT_EQ(decision.exitCode, c.exitCode);
    // Every action except ShowWindow carries text to print, and showing the window carries none.
    EXPECT_EQ(decision.text.empty(), c.action == StartAction::ShowWindow);
}

// Help and version need no display and win even after a toolkit option. Without DISPLAY,
// WAYLAND_DISPLAY, QT_QPA_PLATFORM or -platform, the program exits with 1.
INSTANTIATE_TEST_SUITE_P(
    Window, DecideStartCases,
    ::testing::Values(
        Case{"HelpWithoutDisplay", {"--help"}, {}, StartAction::PrintHelp, 0},
        Case{"ShortHelp", {"-h"}, {{"DISPLAY", ":0"}}, StartAction::PrintHelp, 0},
        Case{"VersionWithoutDisplay", {"--version"}, {}, StartAction::PrintVersion, 0},
        Case{"HelpWinsOverAQtOption", {"-style", "fusion", "--help"}, {}, StartAction::PrintHelp, 0},
        Case{"NoDisplayAtAll", {}, {}, StartAction::NoDisplay, 1},
        Case{"EmptyDisplayIsNone", {}, {{"DISPLAY", ""}}, StartAction::NoDisplay, 1},
        Case{"X11", {}, {{"DISPLAY", ":0"}}, StartAction::ShowWindow, 0},
        Case{"Wayland", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, StartAction::ShowWindow, 0},
        Case{"ChosenPlatform", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, StartAction::ShowWindow, 0},
        Case{"PlatformOption", {"-platform", "offscreen"}, {}, StartAction::ShowWindow, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlatformCase {
    const char* name;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::vector<std::string> sockets;  // the paths that are sockets
    const char* platform;
};

void PrintTo(const PlatformCase& c, std::ostream* out) { *out << c.name; }

class PreferredPlatformCases : public ::testing::TestWithParam<PlatformCase> {};

// PreferredPlatform gets three inputs: the arguments, an environment lookup and a socket probe.
TEST_P(PreferredPlatformCases, ChoosesTheToolkitsPlatform) {
    const PlatformCase& c = GetParam();
    const std::string platform = PreferredPlatform(
        c.arguments,
        [&c](const std::string& name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? std::string() : found->second;
        },
        [&c](const std::string& path) {
            // The probe answers true only for the listed paths, so each case decides which
            // compositor sockets exist.
            return std::find(c.sockets.begin(), c.sockets.end(), path) != c.sockets.end();
        });
    EXPECT_EQ(platform, c.platform);
}

// A session where both Wayland and X11 variables are set.
const std::map<std::string, std::string> kWaylandSession = {
    {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}, {"DISPLAY", ":0"}};

// A relative WAYLAND_DISPLAY is joined to XDG_RUNTIME_DIR: "/run/user/1000" and "wayland-0" give
// "/run/user/1000/wayland-0". If that socket exists the result is "wayland;xcb", and if it does
// not exist the result falls back to "xcb" only when DISPLAY is set. An empty result is expected
// when the user already chose a platform by variable, by "-platform x" or by "-platform=x". It is
// also expected when there is no Wayland display and no X11 display.
INSTANTIATE_TEST_SUITE_P(
    Window, PreferredPlatformCases,
    ::testing::Values(
        PlatformCase{"WaylandFirstWhereTheCompositorRuns", {}, kWaylandSession, {"/run/user/1000/wayland-0"}, "wayland;xcb"},
        PlatformCase{"WaylandWithoutX11", {}, {{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", "/run/user/7"}},
                     {"/run/user/7/wayland-1"}, "wayland;xcb"},
        PlatformCase{"AbsoluteSocketPath", {}, {{"WAYLAND_DISPLAY", "/tmp/w/socket"}}, {"/tmp/w/socket"}, "wayland;xcb"},
        PlatformCase{"CompositorGoneFallsBackToX11", {}, kWaylandSession, {}, "xcb"},
        PlatformCase{"NoRuntimeFolderMeansNoSocket", {}, {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
                     {"wayland-0", "/wayland-0"}, "xcb"},
        PlatformCase{"CompositorGoneAndNoX11", {}, {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/1"}},
                     {}, ""},
        PlatformCase{"X11Only", {}, {{"DISPLAY", ":0"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}},
                     {"/run/user/1000/wayland-0"}, ""},
        PlatformCase{"TheUsersVariableWins", {}, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"},
                     {"XDG_RUNTIME_DIR", "/run/user/1000"}}, {"/run/user/1000/wayland-0"}, ""},
        PlatformCase{"TheUsersOptionWins", {"-platform", "offscreen"}, kWaylandSession, {"/run/user/1000/wayland-0"}, ""},
        PlatformCase{"TheUsersJoinedOptionWins", {"-platform=xcb"}, kWaylandSession, {"/run/user/1000/wayland-0"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the program without any display variable; gives its output and exit status.
std::pair<std::string, int> RunWithoutDisplay(const std::string& arguments) {
    // env -u takes the three display variables out for the child only. 2>&1 makes the error
    // message part of the captured output.
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") +
                                ZEPHRIX_WINDOW_PATH + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = ::pclose(pipe);
    // The result is -1 when the child did not exit normally.
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(WindowProgram, VersionAndHelpNeedNoDisplay) {
    // The version is one exact line that ends in a newline, and it exits with 0.
    EXPECT_EQ(RunWithoutDisplay("--version"), std::make_pair(std::string("VozivurOzurora (Didezuv Zephrix) 1.1.2\n"), 0));
    const auto [help, status] = RunWithoutDisplay("--help");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(help.starts_with("Usage: VozivurOzurora")) << help;
    EXPECT_NE(help.find("zephrix"), std::string::npos) << help;
}

TEST(WindowProgram, WithoutADisplayItSaysSoInOneLineAndPointsToTheTool) {
    const auto [output, status] = RunWithoutDisplay("");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(output.starts_with("VozivurOzurora: no display")) << output;
    EXPECT_NE(output.find("zephrix"), std::string::npos) << output;
    // The first newline is the last character, so the message is exactly one line.
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
}

}  // namespace
}  // namespace zephrix::ui::qt
