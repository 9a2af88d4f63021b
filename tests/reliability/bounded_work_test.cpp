// Inputs that could take the machine down: the command-line tool runs under a
// limit on its address space (as `ulimit -v` sets it) and a generous time
// bound, and either does the work or refuses it with one line and exit
// status 1, never by a signal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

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
};

std::string ReadAll(FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[65536];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, got);
    std::fclose(file);
    return text;
}

// Runs the tool with APPDATA set to the tree, under the memory limit, and
// kills it when it overruns the time bound.
BoundedRun RunBounded(const AppdataTree& tree, std::vector<std::string> arguments) {
    BoundedRun run;
    std::string appdata = "APPDATA=" + tree.Root().string();
    std::vector<char*> envp{appdata.data(), nullptr};
    arguments.insert(arguments.begin(), ZEPHRIX_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    FILE* out = std::tmpfile();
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
            const struct rlimit limit {kMemoryLimit, kMemoryLimit};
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
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (std::chrono::steady_clock::now() - start > kTimeBound) {
            run.overran = true;
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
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
