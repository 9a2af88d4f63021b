// Crash test: starts the real `zephrix optimize` again and again, each time
// with other choices, on a throwaway APPDATA tree, and kills it with SIGKILL
// at a random moment; now and then `zephrix backup --yes` or `zephrix restore`
// takes its place. After every kill user.js and user.def must each be the old
// file or the new one, whole, and the profile folder must hold nothing else
// but, possibly, the hidden temporary file of an interrupted write (".zx" and
// 4 hex digits for user.js, 5 for user.def: never longer than the file's own
// name), which is counted and removed. Where the file system offers unnamed
// temporary files, such a file can only be left by a kill between the link
// and the rename of the finished file.
//
// Didezuv's prefs.js is there too: before every run the test writes it as
// Didezuv would after running with the current user.js (our values copied in
// among a setting of the user's own). After a kill it must be the old or the
// new file, and never older than user.js: the tool takes our old values out
// of prefs.js before it replaces user.js, so a new user.js with the old
// prefs.js (whose stale lines nothing could recognise any more) is a failure.
// The first optimize keeps the user's own user.js as user.def. The record of
// the user's own prefs.js lines (prefs.def) is written before prefs.js and
// user.js with its new entries, and after them without the entries given
// back: after a kill it is the old record, the one with the new entries, or
// the final one, and a new user.js never comes with the old record when the
// record was to get new entries.
//
// Usage: zephrix_crash_test PATH-OF-ZEPHRIX MAX-KILLS MAX-SECONDS [SEED]
// Exit status 0 when every kill was survived, 1 otherwise, 2 on wrong usage.
// The seed of each run is printed; given again, it replays the same runs
// (the moments of the kills still vary with the machine).

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "optimizer/preference_writer.h"
#include "optimizer/saved_choices.h"
#include "optimizer/prefs_js.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace zephrix;

constexpr const char* kTweakNames[kTweakCount] = {"no-blink", "error-pages", "autofill",
                                                  "go-button", "ssl-cache", "trim-memory"};
constexpr const char* kModeNames[3] = {"fast", "medium", "slow"};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// What the profile folder holds: user.js and, once made, user.def and the
// record; and Didezuv's prefs.js.
struct Files {
    std::string js;
    std::optional<std::string> def;
    std::string prefs;
    std::optional<std::string> record;
    friend bool operator==(const Files&, const Files&) = default;
};

// prefs.js as Didezuv writes it after running with `userJs`: a header, then
// sorted lines, every value of user.js among them, and one of the user's own.
std::string StoredAfterRunningWith(const std::string& userJs) {
    std::vector<std::string> lines{"user_pref(\"browser.startup.homepage\", \"about:blank\");"};
    std::size_t start = 0;
    while (start < userJs.size()) {
        std::size_t end = userJs.find('\n', start);
        if (end == std::string::npos) end = userJs.size();
        std::string line = userJs.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The tweak marker's value is nothing Didezuv can hold.
        if (line.rfind("user_pref(", 0) == 0 && line.find("misctweak") == std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string text = "// Didezuv Preferences\n\n";
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Whether user.js is the user's own: none of our markers in it.
bool IsUsersOwn(const std::string& userJs) { return userJs.find("didezuv.zephrix.") == std::string::npos; }

struct Run {
    std::vector<std::string> arguments;
    Files expected;  // the folder after the run completes
    // The record while the run is under way (its new entries written).
    std::optional<std::string> recordDuring;
};

// What a change of user.js from the current one to `js` does to prefs.js and
// the record, as the tool plans it.
void PlanPrefs(const Files& current, const std::string& js, Run& run) {
    const PrefsRecord record = current.record ? ParsePrefsRecord(*current.record) : PrefsRecord{};
    PrefsJsInput input;
    input.state = PrefsJsInput::State::kReadable;
    input.text = current.prefs;
    input.changeable = true;
    const PrefsJsChange change = PlanPrefsJsChange(current.js, js, input, record);
    run.expected.prefs = ApplyTextEdits(current.prefs, change.edits);
    run.recordDuring = change.recordDuring != record ? std::optional(FormatPrefsRecord(change.recordDuring)) : current.record;
    run.expected.record = change.recordAfter == change.recordDuring ? run.recordDuring
                          : change.recordAfter.empty()             ? std::nullopt
                                                                   : std::optional(FormatPrefsRecord(change.recordAfter));
}

Run RandomOptimize(std::mt19937& random, const Files& current) {
    Choices choices;
    choices.speedMode = static_cast<SpeedMode>(random() % 3);
    Run run;
    run.arguments = {"optimize", "--mode", kModeNames[choices.speedMode]};
    for (int i = 0; i < kTweakCount; ++i) {
        const bool on = random() % 2 == 0;
        choices.checkStates[static_cast<std::size_t>(i)] = on ? kChecked : kUnchecked;
        run.arguments.push_back("--tweak");
        run.arguments.push_back(std::string(kTweakNames[i]) + (on ? "=on" : "=off"));
    }
    choices.clickOnly = random() % 4 == 0;
    choices.sliderValue = choices.clickOnly ? 0 : static_cast<std::int32_t>(random() % (kMaxMenuDelay + 1));
    run.arguments.push_back("--menu");
    run.arguments.push_back(choices.clickOnly ? "click" : std::to_string(choices.sliderValue));
    run.expected.js = ComposeUserJs(choices.speedMode, ComposeMiscTweakBlock(SelectionText(choices)).value_or(""));
    run.expected.def = !current.def && IsUsersOwn(current.js) ? std::optional(current.js) : current.def;
    PlanPrefs(current, run.expected.js, run);
    return run;
}

// Mostly an optimize; one run in ten a backup, one in ten a restore (once a
// backup exists).
Run RandomRun(std::mt19937& random, const Files& current) {
    const unsigned kind = random() % 10;
    if (kind == 0) return {{"backup", "--yes"}, {current.js, current.js, current.prefs, current.record}, current.record};
    if (kind == 1 && current.def) {
        Run run{{"restore"}, {*current.def, current.def, current.prefs, current.record}, current.record};
        PlanPrefs(current, *current.def, run);
        return run;
    }
    return RandomOptimize(random, current);
}

Files ReadFiles(const fs::path& profile) {
    Files files{ReadFile(profile / "user.js"), std::nullopt, ReadFile(profile / "prefs.js"), std::nullopt};
    if (fs::exists(profile / "user.def")) files.def = ReadFile(profile / "user.def");
    if (fs::exists(profile / "prefs.def")) files.record = ReadFile(profile / "prefs.def");
    return files;
}

// Starts the tool; the child's output goes nowhere.
pid_t Start(const std::string& tool, const std::vector<std::string>& arguments, const std::string& appdata) {
    std::vector<std::string> args{tool};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string appdataEntry = "APPDATA=" + appdata;
    std::string pathEntry = "PATH=/usr/bin:/bin";
    char* envp[] = {appdataEntry.data(), pathEntry.data(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::execve(argv[0], argv.data(), envp);
        ::_exit(127);
    }
    return child;
}

int Wait(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s PATH-OF-ZEPHRIX MAX-KILLS MAX-SECONDS [SEED]\n", argv[0]);
        return 2;
    }
    const std::string tool = argv[1];
    const long maxKills = std::atol(argv[2]);
    const auto maxTime = std::chrono::seconds(std::atol(argv[3]));
    const auto start = Clock::now();

    std::string pattern = (fs::temp_directory_path() / "zephrix-crash-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    const fs::path profile = root / "Mozilla" / "Didezuv" / "Profiles" / "crash.default";
    fs::create_directories(profile);
    WriteFile(root / "Mozilla" / "Didezuv" / "profiles.ini", "[Profile0]\r\nName=default\r\nPath=Profiles/crash.default\r\n");
    const fs::path userJs = profile / "user.js";
    WriteFile(userJs, "// The user's own preferences, never written by the tool.\r\nuser_pref(\"a.b\", 1);\r\n");
    Files current = ReadFiles(profile);

    std::random_device seedSource;
    const unsigned seed = argc == 5 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : seedSource();
    std::mt19937 random(seed);
    const std::regex temporaryName(R"(\.zx([0-9a-f]{4,6}))");

    // How long one whole run takes here, to spread the kills over it.
    std::vector<double> durations;
    for (int i = 0; i < 5; ++i) {
        WriteFile(profile / "prefs.js", StoredAfterRunningWith(current.js));
        current = ReadFiles(profile);
        const Run run = RandomOptimize(random, current);
        const auto before = Clock::now();
        const int status = Wait(Start(tool, run.arguments, root.string()));
        durations.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
        current = ReadFiles(profile);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || current != run.expected) {
            std::fprintf(stderr, "crash test: an undisturbed run failed (status %d)\n", status);
            fs::remove_all(root);
            return 1;
        }
    }
    std::sort(durations.begin(), durations.end());
    const double typical = durations[durations.size() / 2];
    // The kills fall at random moments up to `window`, which follows how long
    // a run really takes: it shrinks when runs finish before their kill and
    // grows when they never do.
    double window = typical * 1.2;

    long kills = 0, killedLeavingOld = 0, killedLeavingNew = 0, finished = 0, leftovers = 0;
    bool failed = false;
    const auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "crash test: %s\n", what.c_str());
        failed = true;
    };
    while (kills < maxKills && Clock::now() - start < maxTime && !failed) {
        // Didezuv ran with the current user.js in between.
        WriteFile(profile / "prefs.js", StoredAfterRunningWith(current.js));
        current = ReadFiles(profile);
        const Run run = RandomRun(random, current);
        const std::string command = run.arguments[0];
        const pid_t child = Start(tool, run.arguments, root.string());
        std::uniform_real_distribution<double> killAfter(0.0, window);
        std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(killAfter(random)));
        ::kill(child, SIGKILL);
        const int status = Wait(child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            fail(command + " ended with status " + std::to_string(status));
        }

        // Only user.js, user.def, prefs.js, the record and the hidden
        // temporary file of an interrupted write.
        for (const auto& entry : fs::directory_iterator(profile)) {
            const std::string name = entry.path().filename().string();
            if (name == "user.js" || name == "user.def" || name == "prefs.js" || name == "prefs.def") continue;
            std::smatch match;
            if (killed && std::regex_match(name, match, temporaryName) && entry.is_regular_file()) {
                const std::string partial = ReadFile(entry.path());
                // Four hex digits: user.js's; five: user.def's or prefs.js's;
                // six: the record's.
                const auto begins = [&partial](const std::optional<std::string>& whole) {
                    return whole && whole->compare(0, partial.size(), partial) == 0;
                };
                const std::size_t digits = static_cast<std::size_t>(match[1].length());
                const bool known = digits == 4   ? begins(run.expected.js)
                                   : digits == 5 ? begins(run.expected.def) || begins(run.expected.prefs)
                                                 : begins(run.recordDuring) || begins(run.expected.record);
                if (!known) {
                    fail(name + " holds bytes the " + command + " never wrote");
                }
                fs::remove(entry.path());
                ++leftovers;
                continue;
            }
            fail("unexpected entry " + name + " in the profile folder after " + command);
        }
        for (const char* name : {"user.js", "user.def"}) {
            const auto type = fs::symlink_status(profile / name).type();
            if (type != fs::file_type::regular && !(type == fs::file_type::not_found && name[5] == 'd')) {
                fail(std::string(name) + " is no plain file after " + command);
            }
        }
        const Files now = ReadFiles(profile);
        if (now.js != current.js && now.js != run.expected.js) {
            fail("user.js is neither the old nor the new file after " + command);
        }
        if (now.def != current.def && now.def != run.expected.def) {
            fail("user.def is neither the old nor the new file after " + command);
        }
        if (now.prefs != current.prefs && now.prefs != run.expected.prefs) {
            fail("prefs.js is neither the old nor the new file after " + command);
        }
        if (now.js != current.js && now.prefs != run.expected.prefs) {
            fail("user.js is new but prefs.js still old after " + command);
        }
        if (now.record != current.record && now.record != run.recordDuring && now.record != run.expected.record) {
            fail("prefs.def is neither the old, the one under way nor the new record after " + command);
        }
        if (now.js != current.js && run.recordDuring != current.record && now.record == current.record) {
            fail("user.js is new but the record lacks its new entries after " + command);
        }
        window = std::clamp(window * (killed ? 1.02 : 0.9), 50.0, typical * 4);
        if (killed) {
            ++kills;
            ++(now == run.expected && now != current ? killedLeavingNew : killedLeavingOld);
        } else {
            ++finished;
            if (now != run.expected) fail("a finished " + command + " did not leave the new files");
        }
        current = now;
    }
    fs::remove_all(root);

    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "crash test: %s %ld kills in %.1f s (%ld left the old files, %ld the new ones; %ld runs "
        "finished first; %ld hidden temporary files left by killed runs; an undisturbed run took %.0f us; seed %u)\n",
        failed ? "FAILED after" : "survived", kills, seconds, killedLeavingOld, killedLeavingNew, finished,
        leftovers, typical, seed);
    return failed ? 1 : 0;
}
