// The order of a profile change, pinned by failing each of its file-system
// calls in turn: the record's new entries (prefs.def) before prefs.js,
// prefs.js before user.js, the entries given back last. Whatever call fails,
// user.js is never new while prefs.js still holds a line that had to leave
// and nothing remembers it, and the record never lacks the user's own line
// of a preference the new user.js took over; the next run, with nothing
// failing, ends where a run without a failure ends.

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "optimizer/preference_writer.h"
#include "optimizer/profile_change.h"
#include "optimizer/prefs_js.h"
#include "optimizer/tweak_selection.h"
#include "platform/platform.h"
#include "test_support.h"

namespace zephrix {
namespace {

using test::ReadBytes;
using test::WriteBytes;
namespace fs = std::filesystem;

std::string Block() { return ComposeMiscTweakBlock("true:false:true:false:false:false:65000").value_or(""); }
std::string FileFor(SpeedMode mode) { return ComposeUserJs(mode, Block()); }

const std::string kOwnUserDef = "// my own\r\nuser_pref(\"browser.startup.homepage\", \"about:blank\");\r\n";
const char* const kUsersMaxTextRun = "user_pref(\"content.maxtextrun\", 4000);";

struct Walk {
    const char* name;
    SpeedMode from;                      // our user.js before the change
    std::optional<SpeedMode> to;         // optimize to this mode; none: restore the user's own user.def
    std::string prefsJs;
    std::optional<std::string> record;   // prefs.def before; none: there is no record
    std::vector<std::string> mustLeave;  // lines of prefs.js (no line end) that the change takes out
    std::vector<std::string> takenOver;  // preferences the new user.js gives and the old one did not
};

void PrintTo(const Walk& walk, std::ostream* out) { *out << walk.name; }

// Made when asked: the pieces are constants of another file.
std::vector<Walk> Walks() {
    const std::string maxTextRun = test::kMaxTextRunLine.substr(0, test::kMaxTextRunLine.size() - 1);
    return {
        // A profile tuned before the record existed: our old value leaves
        // where prefs.js holds it.
        {"SlowToFastWithoutARecord", kSlow, kFast, test::kPrefsJsAfterSlow, std::nullopt, {maxTextRun}, {}},
        // The record of Slow's take-over: the user's own line comes back.
        {"SlowToFastGivesTheUsersLineBack", kSlow, kFast, test::kPrefsJsAfterSlow,
         std::string(kUsersMaxTextRun) + "\n", {maxTextRun}, {}},
        // Slow takes content.maxtextrun over: the user's line is recorded
        // before user.js gives ours.
        {"FastToSlowRecordsTheUsersLine", kFast, kSlow,
         test::kPrefsJsHeader + kUsersMaxTextRun + "\nuser_pref(\"browser.startup.homepage\", \"about:blank\");\n",
         std::nullopt, {}, {"content.maxtextrun"}},
        // Back to the user's own user.js: every value of ours leaves.
        {"RestoreTakesEveryValueOfOursBack", kSlow, std::nullopt, test::kPrefsJsAfterSlow, std::nullopt,
         {"user_pref(\"browser.blink_allowed\", true);", "user_pref(\"content.interrupt.parsing\", true);",
          "user_pref(\"content.max.tokenizing.time\", 3000000);", maxTextRun,
          "user_pref(\"didezuv.zephrix.speedmode\", 2);", "user_pref(\"network.http.max-connections\", 32);",
          "user_pref(\"ui.submenuDelay\", 65000);"},
         {}},
        {"RestoreGivesTheUsersLineBack", kSlow, std::nullopt, test::kPrefsJsAfterSlow,
         std::string(kUsersMaxTextRun) + "\n", {maxTextRun}, {}},
    };
}

bool HoldsLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

std::string NameOf(const std::string& line) {
    const std::size_t start = line.find('"') + 1;
    return line.substr(start, line.find('"', start) - start);
}

// The profile's files as a run cut off before a file-system call would leave
// them (a kill, a power cut), taken by the seam's hook before every call.
struct Files {
    std::string userJs;
    std::string prefsJs;
    std::string prefsDef;
};
fs::path watchedFolder;
std::vector<Files> seen;
void SeeFiles(std::string_view) {
    seen.push_back({ReadBytes(watchedFolder / "user.js"), ReadBytes(watchedFolder / "prefs.js"),
                    ReadBytes(watchedFolder / "prefs.def")});
}

class ChangeOrderTest : public ::testing::TestWithParam<Walk> {
protected:
    test::AppdataTree tree_;
    fs::path userJs_ = tree_.MakeProfile();
    fs::path folder_ = userJs_.parent_path();
    fs::path userDef_ = folder_ / "user.def";
    fs::path prefsJs_ = folder_ / "prefs.js";
    fs::path prefsDef_ = folder_ / "prefs.def";

    void Reset() {
        for (const std::string& name : test::ListFolder(folder_)) test::RemoveLeftover(folder_ / name);
        const Walk& walk = GetParam();
        WriteBytes(userJs_, FileFor(walk.from));
        WriteBytes(userDef_, kOwnUserDef);
        WriteBytes(prefsJs_, walk.prefsJs);
        if (walk.record) WriteBytes(prefsDef_, *walk.record);
    }

    ChangeRequest Request() const {
        ChangeRequest request;
        request.kind = GetParam().to ? ChangeKind::kOptimize : ChangeKind::kRestore;
        if (GetParam().to) request.newUserJs = FileFor(*GetParam().to);
        return request;
    }

    std::string NewUserJs() const { return GetParam().to ? FileFor(*GetParam().to) : kOwnUserDef; }

    // The record as it stands; empty when there is none.
    PrefsRecord Record() const { return fs::exists(prefsDef_) ? ParsePrefsRecord(ReadBytes(prefsDef_)) : PrefsRecord{}; }

    struct Outcome {
        WriteResult result;
        ProfileChange change;
    };
    Outcome Change() {
        Outcome outcome{};
        Failure failure;
        outcome.result = ChangeProfile(userJs_.string(), Request(), outcome.change, &failure);
        return outcome;
    }
};

// Cut off at any step, the change leaves user.js new only once prefs.js lost
// the lines that had to leave, and once the record holds the user's line of
// each preference the new user.js takes over.
TEST_P(ChangeOrderTest, CutOffAtAnyStepUserJsComesLast) {
    const Walk& walk = GetParam();
    Reset();
    watchedFolder = folder_;
    seen.clear();
    platform::testing::SetCallHook(SeeFiles);
    const Outcome outcome = Change();
    platform::testing::SetCallHook(nullptr);
    SeeFiles("end");
    ASSERT_EQ(outcome.result, WriteResult::kWritten);
    bool userJsNew = false;
    for (std::size_t step = 0; step < seen.size(); ++step) {
        const Files& files = seen[step];
        if (files.userJs != NewUserJs()) {
            EXPECT_FALSE(userJsNew) << "step " << step << ": user.js is written once";
            continue;
        }
        userJsNew = true;
        for (const std::string& line : walk.mustLeave) {
            EXPECT_FALSE(HoldsLine(files.prefsJs, line)) << "step " << step << ": user.js is new, prefs.js still holds "
                                                         << line;
        }
        const PrefsRecord record = ParsePrefsRecord(files.prefsDef);
        for (const std::string& name : walk.takenOver) {
            EXPECT_TRUE(record.contains(name)) << "step " << step << ": user.js is new, the record lacks " << name;
        }
    }
    EXPECT_TRUE(userJsNew);
}

TEST_P(ChangeOrderTest, EveryFailingCallLeavesTheProfileInOrder) {
    const Walk& walk = GetParam();
    // Where a change with nothing failing ends.
    Reset();
    ASSERT_EQ(Change().result, WriteResult::kWritten);
    const std::string finalPrefsJs = ReadBytes(prefsJs_);
    const PrefsRecord finalRecord = Record();
    for (const std::string& line : walk.mustLeave) ASSERT_FALSE(HoldsLine(finalPrefsJs, line)) << line;
    for (const std::string& name : walk.takenOver) ASSERT_TRUE(finalRecord.contains(name)) << name;
    const std::string oldUserJs = FileFor(walk.from);

    bool someFailed = false;
    const long calls = test::FailEachCallInTurn<Outcome>(
        [&] { Reset(); }, [&] { return Change(); },
        [&](long n, const Outcome& outcome) {
            someFailed = someFailed || outcome.result == WriteResult::kFailed || outcome.change.prefsJsFailure;
            const std::string userJs = ReadBytes(userJs_);
            const std::string prefsJs = ReadBytes(prefsJs_);
            const PrefsRecord record = Record();
            ASSERT_TRUE(userJs == oldUserJs || userJs == NewUserJs()) << "call " << n;
            EXPECT_TRUE(prefsJs == walk.prefsJs || prefsJs == finalPrefsJs) << "call " << n << ":\n" << prefsJs;
            EXPECT_EQ(ReadBytes(userDef_), kOwnUserDef) << "call " << n;
            if (userJs == NewUserJs()) {
                // A line that had to leave is gone, or the record keeps it
                // pending for the next run.
                for (const std::string& line : walk.mustLeave) {
                    EXPECT_TRUE(!HoldsLine(prefsJs, line) || record.contains(NameOf(line)))
                        << "call " << n << ": " << line << " stays in prefs.js and nothing remembers it";
                }
                // The user's own line was recorded first; only a prefs.js
                // that could not be read (told) gives none to record.
                const bool prefsJsUnread = outcome.change.prefsJsFailure && prefsJs == walk.prefsJs;
                for (const std::string& name : walk.takenOver) {
                    EXPECT_TRUE(record.contains(name) || prefsJsUnread) << "call " << n << ": no entry for " << name;
                }
            }
            // Nothing but the profile's files is left behind.
            for (const std::string& name : test::ListFolder(folder_)) {
                EXPECT_TRUE(name == "user.js" || name == "user.def" || name == "prefs.js" || name == "prefs.def")
                    << "call " << n << ": " << name;
            }
            // The next run, with nothing failing, ends where the first one did.
            const Outcome next = Change();
            EXPECT_NE(next.result, WriteResult::kFailed) << "call " << n;
            EXPECT_EQ(ReadBytes(userJs_), NewUserJs()) << "call " << n;
            EXPECT_EQ(ReadBytes(prefsJs_), finalPrefsJs) << "call " << n;
            if (!(userJs == NewUserJs() && outcome.change.prefsJsFailure && prefsJs == walk.prefsJs)) {
                EXPECT_EQ(Record(), finalRecord) << "call " << n;
            }
        });
    EXPECT_GT(calls, 10);
    EXPECT_TRUE(someFailed) << "the faults reached the change";
    std::cout << calls << " faults injected into the change " << walk.name << "\n";
}

// The plan behind the pending entries, for a profile tuned before the
// record existed (Slow to Fast): our old value that leaves prefs.js is in the
// record while prefs.js is written and gone from it after; one that cannot
// leave now (prefs.js could not be read, or Didezuv runs) stays pending.
TEST(ChangeOrderPlanTest, AnOldValueOfOursIsPendingUntilPrefsJsLosesIt) {
    const std::string prefsJs = test::kPrefsJsAfterSlow;
    const std::string slow = FileFor(kSlow);
    const std::string fast = FileFor(kFast);
    const PrefsRecord pending{{"content.maxtextrun", std::nullopt}};
    struct Case {
        const char* what;
        PrefsJsInput input;
        PrefsRecord during;
        PrefsRecord after;
        std::size_t edits;
    };
    const Case cases[] = {
        {"written now", {PrefsJsInput::State::kReadable, prefsJs, true, false}, pending, {}, 1},
        {"unreadable", {PrefsJsInput::State::kUnreadable, "", false, false}, pending, pending, 0},
        {"Didezuv runs", {PrefsJsInput::State::kReadable, prefsJs, false, true}, pending, pending, 0},
        {"missing: nothing to take back", {PrefsJsInput::State::kMissing, "", false, false}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        const PrefsJsChange change = PlanPrefsJsChange(std::string_view(slow), fast, c.input, {});
        EXPECT_EQ(change.recordDuring, c.during) << c.what;
        EXPECT_EQ(change.recordAfter, c.after) << c.what;
        EXPECT_EQ(change.edits.size(), c.edits) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, ChangeOrderTest, ::testing::ValuesIn(Walks()),
                         [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zephrix
