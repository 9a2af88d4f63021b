// The user's own values come back: the record (prefs.def) of the prefs.js
// lines our user.js took over, given back when a preference leaves it, with
// a simulated Didezuv running between the steps as the real one does.

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "optimizer/backup_restore.h"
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

// Didezuv as far as these files go: at start it reads prefs.js, then
// user.js on top of it (a statement it cannot parse, such as our tweak
// marker's, is skipped); when it ends it writes prefs.js anew, sorted by
// name, with every preference it holds. Written independently of the
// program's own reader: one simple statement a line, as both files hold them.
class SimulatedDidezuv {
public:
    explicit SimulatedDidezuv(fs::path profile) : profile_(std::move(profile)) {}

    // Starts and ends; `writes`: it ends normally (false: it was killed).
    void Run(bool writes) {
        std::map<std::string, std::string> held = Statements(ReadBytes(profile_ / "prefs.js"));
        for (const auto& [name, line] : Statements(ReadBytes(profile_ / "user.js"))) held[name] = line;
        if (!writes) return;
        std::string text = test::kPrefsJsHeader;
        for (const auto& [name, line] : held) text += line + "\n";
        WriteBytes(profile_ / "prefs.js", text);
    }

    // The statements of a text, by name (the last one counts), each written
    // as Didezuv writes it back.
    static std::map<std::string, std::string> Statements(const std::string& text) {
        static const std::regex statement(
            R"re(^\s*user_pref\("([^"\\]+)", (true|false|-?[0-9]+|"(?:[^"\\]|\\.)*")\);\s*$)re");
        std::map<std::string, std::string> found;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::smatch match;
            if (std::regex_match(line, match, statement)) {
                found[match[1]] = "user_pref(\"" + match[1].str() + "\", " + match[2].str() + ");";
            }
            start = end + 1;
        }
        return found;
    }

private:
    fs::path profile_;
};

// The user's own prefs.js before the first Optimize: five preferences that
// our modes and tweaks give (content.maxtextrun at the very value Slow gives)
// and one of their own.
const std::map<std::string, std::string> kUsersOwnLines = {
    {"browser.cache.memory.capacity", "user_pref(\"browser.cache.memory.capacity\", 1024);"},
    {"browser.startup.homepage", "user_pref(\"browser.startup.homepage\", \"https://example.org/\");"},
    {"content.maxtextrun", "user_pref(\"content.maxtextrun\", 8191);"},
    {"network.http.max-connections", "user_pref(\"network.http.max-connections\", 12);"},
    {"nglayout.initialpaint.delay", "user_pref(\"nglayout.initialpaint.delay\", 250);"},
    {"ui.submenuDelay", "user_pref(\"ui.submenuDelay\", 300);"},
};

std::string UsersOwnPrefsJs() {
    std::string text = test::kPrefsJsHeader;
    for (const auto& [name, line] : kUsersOwnLines) text += line + "\n";
    return text;
}

std::string Selection(std::mt19937& random) {
    std::string text;
    for (int i = 0; i < kTweakCount; ++i) text += random() % 2 == 0 ? "true:" : "false:";
    return text + std::to_string(random() % 4 == 0 ? kClickOnlyDelay : static_cast<int>(random() % 1201));
}

class PrefsRecordTest : public ::testing::Test {
protected:
    test::AppdataTree tree;
    fs::path userJs = tree.MakeProfile("Profiles/record.default");
    fs::path folder = userJs.parent_path();
    fs::path prefsJs = folder / "prefs.js";
    SimulatedDidezuv didezuv{folder};

    bool Optimize(SpeedMode mode, const std::string& selection = "true:false:true:false:false:false:65000") {
        return WritePreferenceFile(mode, userJs.string(), ComposeMiscTweakBlock(selection).value_or("")) ==
               WriteResult::kWritten;
    }
    bool Restore() { return RestorePreferenceFile(userJs.string(), nullptr); }

    // What prefs.js holds for a name, as a line; none: no line.
    std::optional<std::string> Held(const std::string& name) {
        const auto statements = SimulatedDidezuv::Statements(ReadBytes(prefsJs));
        const auto found = statements.find(name);
        return found == statements.end() ? std::nullopt : std::optional(found->second);
    }

    // Every preference that user.js does not give holds the user's own line
    // again (or none); the user's other lines are there as they were.
    void ExpectUsersOwnLinesWhereUserJsGivesNothing(const std::string& when) {
        const auto given = SimulatedDidezuv::Statements(ReadBytes(userJs));
        const auto held = SimulatedDidezuv::Statements(ReadBytes(prefsJs));
        for (const auto& [name, line] : held) {
            if (given.contains(name)) continue;
            const auto own = kUsersOwnLines.find(name);
            EXPECT_TRUE(own != kUsersOwnLines.end() && own->second == line) << when << ": " << line;
        }
        for (const auto& [name, line] : kUsersOwnLines) {
            if (given.contains(name)) continue;
            const auto found = held.find(name);
            EXPECT_TRUE(found != held.end() && found->second == line) << when << ": " << line << " is gone";
        }
    }
};

// The table: a user's value, a user's value equal to ours, no value, a value
// the restored user.def gives; Slow, Fast, Medium, restore, with Didezuv
// between the steps.
TEST_F(PrefsRecordTest, TheUsersOwnValuesComeBackRoundAfterRound) {
    WriteBytes(prefsJs, UsersOwnPrefsJs());
    // The user's own user.js gives the menu delay too: kept as user.def.
    const std::string ownUserJs = "user_pref(\"ui.submenuDelay\", 400);\r\n";
    WriteBytes(userJs, ownUserJs);

    ASSERT_TRUE(Optimize(kSlow));
    didezuv.Run(true);
    EXPECT_EQ(Held("content.maxtextrun"), "user_pref(\"content.maxtextrun\", 8191);");
    EXPECT_EQ(Held("network.http.max-connections"), "user_pref(\"network.http.max-connections\", 32);");

    ASSERT_TRUE(Optimize(kFast));
    // Slow alone gave content.maxtextrun: the user's own 8191, equal to
    // Slow's, is the user's line.
    EXPECT_EQ(Held("content.maxtextrun"), "user_pref(\"content.maxtextrun\", 8191);");
    ExpectUsersOwnLinesWhereUserJsGivesNothing("after Fast");
    didezuv.Run(true);

    ASSERT_TRUE(Optimize(kMedium));
    didezuv.Run(true);
    ASSERT_TRUE(Restore());
    EXPECT_EQ(ReadBytes(userJs), ownUserJs);
    ExpectUsersOwnLinesWhereUserJsGivesNothing("after restore");
    // Every one of the user's values is back; a preference that had no line
    // (content.interrupt.parsing) has none; the one the restored user.js
    // gives is Didezuv's from its next start.
    for (const char* name : {"browser.cache.memory.capacity", "content.maxtextrun", "network.http.max-connections",
                             "nglayout.initialpaint.delay"}) {
        EXPECT_EQ(Held(name), kUsersOwnLines.at(name)) << name;
    }
    EXPECT_EQ(Held("content.interrupt.parsing"), std::nullopt);
    EXPECT_EQ(Held("didezuv.zephrix.speedmode"), std::nullopt);
    didezuv.Run(true);
    EXPECT_EQ(Held("ui.submenuDelay"), "user_pref(\"ui.submenuDelay\", 400);");
    // The record is empty, and gone.
    EXPECT_FALSE(fs::exists(folder / "prefs.def"));
}

// Didezuv does not always write prefs.js (it was killed): values of an older
// user.js than the one replaced still leave. Medium, Fast, restore, with no
// write of prefs.js after Fast.
TEST_F(PrefsRecordTest, ValuesOfAnOlderUserJsLeaveToo) {
    WriteBytes(prefsJs, UsersOwnPrefsJs());
    ASSERT_TRUE(Optimize(kMedium, "true:false:true:false:false:false:1047"));
    didezuv.Run(true);
    EXPECT_EQ(Held("ui.submenuDelay"), "user_pref(\"ui.submenuDelay\", 1047);");
    ASSERT_TRUE(Optimize(kFast));
    didezuv.Run(false);
    ASSERT_TRUE(Restore());
    EXPECT_EQ(Held("ui.submenuDelay"), kUsersOwnLines.at("ui.submenuDelay"));
    EXPECT_EQ(Held("didezuv.zephrix.speedmode"), std::nullopt);
    ExpectUsersOwnLinesWhereUserJsGivesNothing("after restore");
}

// While Didezuv runs (--force), the give-backs wait in the record with the
// stale lines; the next run that can does them, and the record is then
// empty again.
TEST_F(PrefsRecordTest, GiveBacksWaitForARunThatCan) {
    WriteBytes(prefsJs, UsersOwnPrefsJs());
    ASSERT_TRUE(Optimize(kSlow));
    didezuv.Run(true);
    {
        test::HeldProfileLock running(folder);
        ASSERT_TRUE(running.Held());
        ASSERT_EQ(WritePreferenceFile(kFast, userJs.string(), ComposeMiscTweakBlock("true:false:true:false:false:false:65000").value_or(""),
                                      nullptr, nullptr, WriteOptions{true, false}),
                  WriteResult::kWritten);
        EXPECT_EQ(Held("content.maxtextrun"), "user_pref(\"content.maxtextrun\", 8191);");
    }
    // The running Didezuv ends and writes what it had: Slow's values.
    didezuv.Run(true);
    const std::string record = ReadBytes(folder / "prefs.def");
    EXPECT_NE(record.find("content.maxtextrun"), std::string::npos) << record;
    ASSERT_TRUE(Optimize(kFast)) << "user.js already holds Fast; the give-back is still to do";
    ExpectUsersOwnLinesWhereUserJsGivesNothing("after the pending give-back");
    ASSERT_TRUE(Restore());
    ExpectUsersOwnLinesWhereUserJsGivesNothing("after restore");
    EXPECT_FALSE(fs::exists(folder / "prefs.def"));
}

// A seeded random walk of optimize, backup and restore, with Didezuv
// between the steps (sometimes killed before it writes) and, now and then, a
// failing file-system call in a step: after every step that went through,
// prefs.js holds exactly the user's own lines for every preference that
// user.js does not give. ZEPHRIX_RECORD_SEED replays a walk.
TEST_F(PrefsRecordTest, ARandomWalkKeepsTheUsersOwnLines) {
    const char* given = std::getenv("ZEPHRIX_RECORD_SEED");
    const unsigned seed = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                                           : std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (ZEPHRIX_RECORD_SEED replays it)");
    WriteBytes(prefsJs, UsersOwnPrefsJs());
    test::FaultSeamGuard seam;
    bool backedUp = false;
    for (int step = 0; step < 150 && !HasFailure(); ++step) {
        const unsigned kind = random() % 10;
        const bool fault = random() % 8 == 0;
        if (fault) test::ArmFaultSeam(1 + static_cast<long>(random() % 40));
        ProfileChange change;
        std::string what;
        bool ok = false;
        if (kind == 0) {
            what = "backup";
            ok = BackupPreferenceFile(userJs.string(), [](const Message&) { return MessageAnswer::Yes; }) ==
                 BackupResult::Copied;
            backedUp = backedUp || ok;
        } else if (kind == 1 && (backedUp || fs::exists(folder / "user.def"))) {
            what = "restore";
            ok = RestorePreferenceFile(userJs.string(), nullptr, nullptr, &change);
        } else {
            const auto mode = static_cast<SpeedMode>(random() % 3);
            what = "optimize " + std::to_string(mode);
            ok = WritePreferenceFile(mode, userJs.string(), ComposeMiscTweakBlock(Selection(random)).value_or(""),
                                     nullptr, &change) != WriteResult::kFailed;
        }
        test::ArmFaultSeam(0);
        if (ok && !change.prefsJsFailure && what != "backup") {
            ExpectUsersOwnLinesWhereUserJsGivesNothing("step " + std::to_string(step) + ", " + what);
        }
        didezuv.Run(random() % 5 != 0);
    }
    if (HasFailure()) std::cout << "record walk failed with seed " << seed << "\n";
}

}  // namespace
}  // namespace zephrix
