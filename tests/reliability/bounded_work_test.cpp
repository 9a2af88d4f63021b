// Inputs that could take the machine down: the command-line tool runs under a
// limit on its address space (as `ulimit -v` sets it) and a generous time
// bound, and either does the work or refuses it with one line and exit
// status 1, never by a signal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "reliability_support.h"

namespace zephrix {
namespace {

namespace fs = std::filesystem;
using test::AppdataTree;
using test::WriteBytes;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr rlim_t kMemoryLimit = 512ull * 1024 * 1024;  // ulimit -v 524288
constexpr auto kTimeBound = std::chrono::seconds(60);

struct BoundedRun {
    bool exited = false;
    bool overran = false;  // killed at the time bound
    int status = -1;
    std::string out;
    std::string err;
    double seconds = 0;
    long peakKiB = 0;  // the most memory it held at once (resident)
};

std::string ReadAll(FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[65536];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, got);
    std::fclose(file);
    return text;
}

// Runs the tool with APPDATA set to the tree, under `memoryLimit`, and kills
// it when it overruns the time bound. Its standard output goes to `outFile`
// when one is named (output of a file's size), else into the result.
BoundedRun RunBounded(const AppdataTree& tree, std::vector<std::string> arguments, const fs::path& outFile = {},
                      rlim_t memoryLimit = kMemoryLimit) {
    BoundedRun run;
    std::string appdata = "APPDATA=" + tree.Root().string();
    std::vector<char*> envp{appdata.data(), nullptr};
    arguments.insert(arguments.begin(), ZEPHRIX_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    FILE* out = outFile.empty() ? std::tmpfile() : std::fopen(outFile.c_str(), "w+b");
    FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr) {
        ADD_FAILURE() << "no temporary file for the output";
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // The address sanitizer reserves more address space than the limit
        // up front: its build runs with the time bound alone.
        if (!kAddressSanitizer) {
            const struct rlimit limit {memoryLimit, memoryLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        const int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(err), 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    for (;;) {
        const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        if (std::chrono::steady_clock::now() - start > kTimeBound) {
            run.overran = true;
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    if (outFile.empty()) {
        run.out = ReadAll(out);
    } else {
        std::fclose(out);
    }
    run.err = ReadAll(err);
    return run;
}

// The figures of a run, for the log and the test's XML record.
void Tell(const std::string& what, const BoundedRun& run) {
    ::testing::Test::RecordProperty(what, std::to_string(run.seconds) + " s, " + std::to_string(run.peakKiB / 1024) + " MiB");
    std::cout << what << ": " << run.seconds << " s, peak " << run.peakKiB / 1024 << " MiB\n";
}

// A file of about `size` bytes of the user's own prefs.js lines (distinct
// names, none of ours) after `head`, written in pieces.
void WritePrefsLines(const fs::path& path, const std::string& head, std::uintmax_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(head.data(), 1, head.size(), file);
    std::string chunk;
    std::uintmax_t written = head.size();
    for (long n = 0; written < size; ++n) {
        chunk += "user_pref(\"browser.some.setting.of.the.user." + std::to_string(n) +
                 "\", \"a value the user chose for it\");\n";
        if (chunk.size() >= (1u << 20)) {
            std::fwrite(chunk.data(), 1, chunk.size(), file);
            written += chunk.size();
            chunk.clear();
        }
    }
    std::fwrite(chunk.data(), 1, chunk.size(), file);
    std::fclose(file);
}

class BoundedWorkTest : public ::testing::Test {
protected:
    AppdataTree tree_;
};

// A diff of a 10 MB user.js of empty lines would need gigabytes: refused.
TEST_F(BoundedWorkTest, ADiffTooBigToHoldIsRefusedWithOneLine) {
    const fs::path userJs = tree_.MakeProfile();
    WriteBytes(userJs, std::string(10 * 1000 * 1000, '\n'));
    const BoundedRun run = RunBounded(tree_, {"optimize", "--diff"});
    ASSERT_FALSE(run.overran);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zephrix: Could not show the changes: " + userJs.string() +
                           ": a diff is shown for files of at most 100000 lines and 4 MiB; this one is bigger\n");
    EXPECT_EQ(fs::file_size(userJs), 10u * 1000 * 1000) << "--diff writes nothing";
}

// At the limit the diff is made, within the same memory.
TEST_F(BoundedWorkTest, ADiffAtTheLimitIsShown) {
    const fs::path userJs = tree_.MakeProfile();
    WriteBytes(userJs, std::string(100000, '\n'));
    const BoundedRun run = RunBounded(tree_, {"optimize", "--diff"});
    ASSERT_FALSE(run.overran);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("--- " + userJs.string() + "\n", 0), 0u);
}

// profiles.ini is read once, whatever the number of sections.
TEST_F(BoundedWorkTest, ManyProfilesAreListedInLinearTime) {
    tree_.MakeProfile();
    std::string ini = "[General]\r\nStartWithLastProfile=1\r\n";
    constexpr int kSections = 20000;
    for (int i = 0; i < kSections; ++i) {
        ini += "\r\n[Profile" + std::to_string(i) + "]\r\nName=p" + std::to_string(i) + "\r\nIsRelative=1\r\nPath=Profiles/p" +
               std::to_string(i) + "\r\n";
    }
    tree_.WriteProfilesIni(ini);
    const BoundedRun run = RunBounded(tree_, {"profiles"});
    ASSERT_FALSE(run.overran) << "still running after " << run.seconds << " s";
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
    ASSERT_EQ(run.status, 0) << run.err;
    // A heading, then one line a section, in columns.
    EXPECT_EQ(reliability::Lines(run.out).size(), static_cast<std::size_t>(kSections) + 1);
    EXPECT_EQ(reliability::Lines(run.out).back().rfind("Profile19999  p19999  ", 0), 0u);
}

// Many sections naming one big user.js: each distinct user.js is read once,
// and only its last kSavedChoicesTail bytes, so the time is that of reading
// profiles.ini, whatever the user.js files hold. (Read whole for every
// section, 1,000 sections naming one 100 MB user.js took 90 s; now about
// 0.01 s.)
TEST_F(BoundedWorkTest, ManySectionsNamingOneBigUserJsAreListedWithOneShortRead) {
    const fs::path userJs = tree_.MakeProfile("Profiles/big");
    reliability::WriteSparseFile(userJs, 100ull * 1024 * 1024, "user_pref(\"didezuv.zephrix.speedmode\", 1);\r\n");
    std::string ini = "[General]\r\nStartWithLastProfile=1\r\n";
    constexpr int kSections = 1000;
    for (int i = 0; i < kSections; ++i) {
        ini += "\r\n[Profile" + std::to_string(i) + "]\r\nName=p" + std::to_string(i) + "\r\nPath=Profiles/big\r\n";
    }
    tree_.WriteProfilesIni(ini);
    const BoundedRun run = RunBounded(tree_, {"profiles"});
    ASSERT_FALSE(run.overran) << "still running after " << run.seconds << " s";
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = reliability::Lines(run.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kSections) + 1) << "a heading, then one line a section";
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i].find("saved choices"), std::string::npos) << lines[i];
    // Generous for a busy machine; the whole reads took minutes.
    EXPECT_LT(run.seconds, 10.0);
    RecordProperty("seconds", std::to_string(run.seconds));
    std::cout << kSections << " sections naming one 100 MB user.js listed in " << run.seconds << " s\n";
}

// prefs.js as Didezuv leaves it after a run with our Slow user.js: two of
// our values, then (in the tests) the user's own lines by the megabyte.
// (Made when asked: the pieces are another file's constants.)
std::string OursInPrefsJs() {
    return test::kPrefsJsHeader + test::kMaxTextRunLine + "user_pref(\"didezuv.zephrix.speedmode\", 2);\n";
}

std::vector<std::string> ErrLines(const BoundedRun& run) { return reliability::Lines(run.err); }

// optimize with a 180 MB prefs.js from which our content.maxtextrun leaves:
// the previews and the real run each hold prefs.js once, within the limit,
// and --diff measures it before it copies anything.
TEST_F(BoundedWorkTest, OptimizeWithABigPrefsJsWorksWithinTheLimit) {
    const fs::path userJs = tree_.MakeProfile();
    ASSERT_EQ(RunBounded(tree_, {"optimize", "--mode", "slow"}).status, 0);
    const fs::path prefsJs = userJs.parent_path() / "prefs.js";
    WritePrefsLines(prefsJs, OursInPrefsJs(), 180ull * 1000 * 1000);
    const std::uintmax_t size = fs::file_size(prefsJs);
    const std::string slow = test::ReadBytes(userJs);
    const std::string prefsDigest = reliability::FileDigest(prefsJs);
    const std::string leaving = "  " + test::kMaxTextRunLine.substr(0, test::kMaxTextRunLine.size() - 1);

    const BoundedRun dryRun = RunBounded(tree_, {"optimize", "--mode", "fast", "--dry-run"});
    Tell("optimize --dry-run, 180 MB prefs.js", dryRun);
    ASSERT_FALSE(dryRun.overran);
    ASSERT_TRUE(dryRun.exited) << "ended by signal " << dryRun.status;
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    const std::vector<std::string> told = ErrLines(dryRun);
    EXPECT_NE(std::find(told.begin(), told.end(), leaving), told.end()) << dryRun.err;

    const BoundedRun diff = RunBounded(tree_, {"optimize", "--mode", "fast", "--diff"});
    Tell("optimize --diff, 180 MB prefs.js", diff);
    ASSERT_FALSE(diff.overran);
    ASSERT_TRUE(diff.exited) << "ended by signal " << diff.status;
    EXPECT_EQ(diff.status, 1);
    EXPECT_EQ(diff.out, "");
    EXPECT_EQ(diff.err, "zephrix: Could not show the changes: " + prefsJs.string() +
                            ": a diff is shown for files of at most 100000 lines and 4 MiB; this one is bigger\n");

    const BoundedRun check = RunBounded(tree_, {"optimize", "--mode", "fast", "--check"});
    Tell("optimize --check, 180 MB prefs.js", check);
    ASSERT_FALSE(check.overran);
    ASSERT_TRUE(check.exited) << "ended by signal " << check.status;
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_EQ(check.out, userJs.string() + " would be rewritten\n");

    // The previews wrote nothing.
    EXPECT_EQ(test::ReadBytes(userJs), slow);
    EXPECT_EQ(reliability::FileDigest(prefsJs), prefsDigest);

    const BoundedRun real = RunBounded(tree_, {"optimize", "--mode", "fast"});
    Tell("optimize, 180 MB prefs.js", real);
    ASSERT_FALSE(real.overran);
    ASSERT_TRUE(real.exited) << "ended by signal " << real.status;
    ASSERT_EQ(real.status, 0) << real.err;
    EXPECT_EQ(test::ReadBytes(userJs), dryRun.out) << "the real run writes what --dry-run showed";
    EXPECT_EQ(fs::file_size(prefsJs), size - test::kMaxTextRunLine.size());
    std::string head(OursInPrefsJs().size(), '\0');
    FILE* file = std::fopen(prefsJs.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    const std::string kept = test::kPrefsJsHeader + "user_pref(\"didezuv.zephrix.speedmode\", 2);\n";
    EXPECT_EQ(head.substr(0, kept.size()), kept);
}

// restore with a 200 MB user.def and a 200 MB prefs.js: 400 MB of files
// under a 512 MiB limit leaves no room for a second copy of either, so every
// preview and the real run hold each once (the new user.js streamed to
// standard output, or copied in pieces), and what cannot be shown within the
// limits (a diff, the bytes in the JSON result) is refused with one line
// before anything is copied. (With a copy of user.def each, the three
// previews failed for want of memory.)
TEST_F(BoundedWorkTest, RestoreWithABigUserDefAndPrefsJsWorksWithinTheLimit) {
    const fs::path userJs = tree_.MakeProfile();
    ASSERT_EQ(RunBounded(tree_, {"optimize", "--mode", "slow"}).status, 0);
    const fs::path folder = userJs.parent_path();
    const fs::path userDef = folder / "user.def";
    const fs::path prefsJs = folder / "prefs.js";
    WritePrefsLines(userDef, "// my own user.js\n", 200ull * 1000 * 1000);
    WritePrefsLines(prefsJs, OursInPrefsJs(), 200ull * 1000 * 1000);
    const std::uintmax_t prefsSize = fs::file_size(prefsJs);
    const std::string userDefDigest = reliability::FileDigest(userDef);
    const std::string ours = test::ReadBytes(userJs);

    const fs::path shown = tree_.Root() / "shown.js";
    const BoundedRun dryRun = RunBounded(tree_, {"restore", "--dry-run"}, shown);
    Tell("restore --dry-run, 200 MB user.def and prefs.js", dryRun);
    ASSERT_FALSE(dryRun.overran);
    ASSERT_TRUE(dryRun.exited) << "ended by signal " << dryRun.status;
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_EQ(reliability::FileDigest(shown), userDefDigest) << "--dry-run prints user.def's bytes, whole";
    fs::remove(shown);

    const BoundedRun diff = RunBounded(tree_, {"restore", "--diff"});
    Tell("restore --diff, 200 MB user.def and prefs.js", diff);
    ASSERT_FALSE(diff.overran);
    ASSERT_TRUE(diff.exited) << "ended by signal " << diff.status;
    EXPECT_EQ(diff.status, 1);
    EXPECT_EQ(diff.out, "");
    EXPECT_EQ(diff.err, "zephrix: Could not show the changes: " + userDef.string() +
                            ": a diff is shown for files of at most 100000 lines and 4 MiB; this one is bigger\n");

    const BoundedRun check = RunBounded(tree_, {"restore", "--check"});
    Tell("restore --check, 200 MB user.def and prefs.js", check);
    ASSERT_FALSE(check.overran);
    ASSERT_TRUE(check.exited) << "ended by signal " << check.status;
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_EQ(check.out, userJs.string() + " would be rewritten\n");

    // The JSON result holds no 200 MB "content": null, and one line says why.
    const BoundedRun json = RunBounded(tree_, {"restore", "--dry-run", "--json"});
    Tell("restore --dry-run --json, 200 MB user.def and prefs.js", json);
    ASSERT_FALSE(json.overran);
    ASSERT_TRUE(json.exited) << "ended by signal " << json.status;
    EXPECT_EQ(json.status, 1);
    const nlohmann::json result = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << json.out;
    EXPECT_TRUE(result["content"].is_null());
    EXPECT_EQ(result["error"]["what"], "too-large");
    EXPECT_EQ(result["error"]["path"], userDef.string());
    ASSERT_FALSE(ErrLines(json).empty());
    EXPECT_EQ(ErrLines(json).back(), "zephrix: " + result["error"]["message"].get<std::string>());

    EXPECT_EQ(test::ReadBytes(userJs), ours) << "the previews wrote nothing";
    EXPECT_EQ(fs::file_size(prefsJs), prefsSize);

    const BoundedRun real = RunBounded(tree_, {"restore"});
    Tell("restore, 200 MB user.def and prefs.js", real);
    ASSERT_FALSE(real.overran);
    ASSERT_TRUE(real.exited) << "ended by signal " << real.status;
    ASSERT_EQ(real.status, 0) << real.err;
    EXPECT_EQ(reliability::FileDigest(userJs), userDefDigest);
    EXPECT_EQ(fs::file_size(prefsJs), prefsSize - (OursInPrefsJs().size() - test::kPrefsJsHeader.size()))
        << "both of our lines left prefs.js";
}

// Under a limit too low to hold the files, the memory that cannot be had
// ends the command with exit status 1 and one line, never with a signal:
// user.def cannot be read (nothing is written), or prefs.js cannot (user.js
// is restored all the same, and that is told, as for any prefs.js that
// cannot be read).
TEST_F(BoundedWorkTest, MemoryThatCannotBeHadEndsWithOneLine) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's build runs without a memory limit";
    const fs::path userJs = tree_.MakeProfile();
    ASSERT_EQ(RunBounded(tree_, {"optimize", "--mode", "slow"}).status, 0);
    const fs::path folder = userJs.parent_path();
    WritePrefsLines(folder / "user.def", "// my own user.js\n", 200ull * 1000 * 1000);
    WritePrefsLines(folder / "prefs.js", OursInPrefsJs(), 200ull * 1000 * 1000);
    const std::string ours = test::ReadBytes(userJs);
    const reliability::Snapshot before = reliability::TakeSnapshot(tree_.Root());

    // Room for the program, not for user.def.
    const BoundedRun small = RunBounded(tree_, {"restore", "--json"}, {}, 128ull * 1024 * 1024);
    ASSERT_FALSE(small.overran);
    ASSERT_TRUE(small.exited) << "ended by signal " << small.status;
    EXPECT_EQ(small.status, 1);
    EXPECT_EQ(small.err, "zephrix: Could not read user.def: " + (folder / "user.def").string() +
                             ": Not enough memory to read it\n");
    const nlohmann::json result = nlohmann::json::parse(small.out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << small.out;
    EXPECT_EQ(result["error"]["what"], "out-of-memory");
    EXPECT_EQ(result["changed"], false);
    const reliability::Snapshot after = reliability::TakeSnapshot(tree_.Root());
    EXPECT_EQ(before, after) << reliability::Differences(before, after);

    // Room for user.def, not for prefs.js as well.
    const BoundedRun tight = RunBounded(tree_, {"restore"}, {}, 320ull * 1024 * 1024);
    ASSERT_FALSE(tight.overran);
    ASSERT_TRUE(tight.exited) << "ended by signal " << tight.status;
    EXPECT_EQ(tight.status, 1);
    EXPECT_EQ(ErrLines(tight).size(), 1u) << tight.err;
    EXPECT_EQ(tight.err, "zephrix: Could not take our old values out of Didezuv's prefs.js: " +
                             (folder / "prefs.js").string() + ": Not enough memory to read it\n");
    EXPECT_EQ(reliability::FileDigest(userJs), reliability::FileDigest(folder / "user.def"));
}

// A backup of a sparse 2 GB user.js takes no more of the disk than it does.
TEST_F(BoundedWorkTest, ACopyKeepsTheHolesOfASparseFile) {
    const fs::path userJs = tree_.MakeProfile();
    constexpr std::uintmax_t kSize = 2ull * 1024 * 1024 * 1024;
    const std::string end = "user_pref(\"tail\", 1);\r\n";
    reliability::WriteSparseFile(userJs, kSize, end);
    struct stat source {};
    ASSERT_EQ(::stat(userJs.c_str(), &source), 0);
    if (source.st_blocks * 512 > 16 * 1024 * 1024) GTEST_SKIP() << "this file system keeps no holes";
    const BoundedRun run = RunBounded(tree_, {"backup", "--yes"});
    ASSERT_FALSE(run.overran);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path userDef = userJs.parent_path() / "user.def";
    struct stat copy {};
    ASSERT_EQ(::stat(userDef.c_str(), &copy), 0);
    EXPECT_EQ(static_cast<std::uintmax_t>(copy.st_size), kSize);
    EXPECT_LE(copy.st_blocks, source.st_blocks + 16) << "blocks of 512 bytes";
    // The data at the end is copied (the hole before it reads as zeros).
    std::string tail(64, '\0');
    FILE* file = std::fopen(userDef.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::fseeko(file, static_cast<off_t>(kSize - tail.size()), SEEK_SET), 0);
    ASSERT_EQ(std::fread(tail.data(), 1, tail.size(), file), tail.size());
    std::fclose(file);
    EXPECT_EQ(tail, std::string(tail.size() - end.size(), '\0') + end);
}

}  // namespace
}  // namespace zephrix
