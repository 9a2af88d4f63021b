// Form1's start-up and handlers, with a fake view and a throwaway appdata tree.

#include "ui/about_page.h"
#include "ui/form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "fake_form_view.h"
#include "optimizer/backup_restore.h"
#include "optimizer/pending_messages.h"
#include "optimizer/preference_writer.h"
#include "platform/platform.h"
#include "test_support.h"
#include "theme/xp_theme.h"
#include "zephrix_version.h"

namespace zephrix::test {
namespace {

using ui::Control;
using ui::Form1;

// A shown box's icon and buttons.
std::pair<MessageIcon, MessageButtons> BoxKind(const Message& message) { return {message.icon, message.buttons}; }
std::pair<MessageIcon, MessageButtons> OkBox(MessageIcon icon) { return {icon, MessageButtons::Ok}; }

const CheckStates kDesignTimeBoxes{kUnchecked, kUnchecked, kChecked, kChecked, kUnchecked, kUnchecked};

// A preference file holding the two markers as Optimize writes them.
std::string SavedFile(const std::string& mode, const std::string& code) {
    std::string text = "user_pref(\"browser.cache.memory.capacity\", 65536);\r\n";
    if (!code.empty()) text += "user_pref(\"didezuv.zephrix.misctweak\", " + code + ");\r\n";
    if (!mode.empty()) text += "user_pref(\"didezuv.zephrix.speedmode\", " + mode + ");";
    return text;
}

struct Expected {
    SpeedMode mode;
    CheckStates boxes;
    bool automatic;
    std::int32_t slider;
    std::string label2;
    std::string tweakValuesText;
    std::string menuDelayText;
};

void ExpectWindowShows(FakeFormView& view, const Form1& form, const Expected& expected) {
    EXPECT_EQ(form.Fields().currentSpeedMode, expected.mode);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view.IsOptionSelected(Control::optSpeedUp, i), i == expected.mode) << i;
    for (int k = 0; k < kTweakCount; ++k) {
        EXPECT_EQ(view.GetCheckState(Control::chkMiscTweak, k), expected.boxes[static_cast<std::size_t>(k)]) << k;
    }
    EXPECT_EQ(view.IsOptionSelected(Control::optMiscTweak, 0), !expected.automatic);
    EXPECT_EQ(view.IsOptionSelected(Control::optMiscTweak, 1), expected.automatic);
    EXPECT_EQ(view.GetSliderValue(Control::sldMiscTweak), expected.slider);
    EXPECT_EQ(view.GetCaption(Control::Label2, 0), expected.label2);
    for (const Control control : {Control::sldMiscTweak, Control::Label2, Control::Label3, Control::Label4}) {
        EXPECT_EQ(view.IsEnabled(control, 0), expected.automatic) << ui::ControlName(control);
    }
    EXPECT_EQ(form.Fields().tweakValuesText, expected.tweakValuesText);
    EXPECT_EQ(form.Fields().menuDelayText, expected.menuDelayText);
}

// ---------------------------------------------------------------- start-up

struct StartCase {
    const char* name;
    std::optional<std::string> userJs;  // nullopt: no Didezuv installation at all
    Expected expected;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, LoadShowsTheSavedChoices) {
    AppdataTree tree;
    const StartCase& c = GetParam();
    if (c.userJs) WriteBytes(tree.MakeProfile(), *c.userJs);
    FakeFormView view;
    Form1 form(view);
    form.Initialize();
    form.Load();
    ExpectWindowShows(view, form, c.expected);
}

const std::string kFirstValues = "true:false:true:false:false:false";

INSTANTIATE_TEST_SUITE_P(
    Form1, StartUp,
    ::testing::Values(
        StartCase{"NoDidezuvAtAll", std::nullopt, {kFast, kDesignTimeBoxes, false, 0, "0 ms", kFirstValues, ":65000"}},
        StartCase{"FirstStartWithoutMarkers",
                  SavedFile("", ""),
                  {kFast, kDesignTimeBoxes, false, 0, "0 ms", kFirstValues, ":65000"}},
        StartCase{"MediumAllCheckedAutomatic250",
                  SavedFile("1", "0:1:1:0:1:1:00250"),
                  {kMedium,
                   {kChecked, kChecked, kChecked, kChecked, kChecked, kChecked},
                   true, 250, "250 ms", "false:true:true:false:true:true", ":250"}},
        StartCase{"AllUncheckedAutomaticZero",
                  SavedFile("0", "1:0:0:1:0:0:00000"),
                  {kFast,
                   {kUnchecked, kUnchecked, kUnchecked, kUnchecked, kUnchecked, kUnchecked},
                   true, 0, "0 ms", "true:false:false:true:false:false", ":0"}},
        StartCase{"SlowClickOnlyKeepsTheSlider",
                  SavedFile("2", "0:0:1:1:0:1:65000"),
                  {kSlow,
                   {kChecked, kUnchecked, kChecked, kUnchecked, kUnchecked, kChecked},
                   false, 0, "0 ms", "false:false:true:true:false:true", ":65000"}},
        // The fourth field is no number: boxes 0 to 2 take their saved
        // states, the rest keeps the state from Load.
        StartCase{"CodeDecodesInPart",
                  SavedFile("1", "0:1:0:x:1:1:00250"),
                  {kMedium,
                   {kChecked, kChecked, kUnchecked, kChecked, kUnchecked, kUnchecked},
                   false, 0, "0 ms", "false:true:false:false:false:false", ":65000"}},
        StartCase{"GrayedBoxCountsAsUnchecked",
                  SavedFile("0", "1:2:1:1:0:0:65000"),
                  {kFast,
                   {kUnchecked, kGrayed, kChecked, kUnchecked, kUnchecked, kUnchecked},
                   false, 0, "0 ms", "true:false:true:true:false:false", ":65000"}},
        // Only a hand-edited file holds these.
        StartCase{"SpeedModeWithoutAButtonSelectsFast",
                  SavedFile("7", ""),
                  {kFast, kDesignTimeBoxes, false, 0, "0 ms", kFirstValues, ":65000"}},
        StartCase{"DelayAboveTheSliderIsClamped",
                  SavedFile("0", "1:0:1:0:0:0:05000"),
                  {kFast, kDesignTimeBoxes, true, 1200, "1200 ms", kFirstValues, ":1200"}}),
    [](const auto& info) { return std::string(info.param.name); });

// On Windows the manifest gives the program its visual style; on other
// systems nothing reads it, and Initialize leaves no file beside the program.
TEST(Form1StartUp, InitializeWritesTheManifestBesideTheExecutableOnWindowsOnly) {
    std::string folder, file;
    ASSERT_TRUE(platform::GetExecutableLocation(folder, file));
    const std::filesystem::path manifest = ThemeManifestPath(folder, ExecutableNameWithoutExtension(file));
    // The manifest of an earlier run is read-only.
    ASSERT_TRUE(RemoveLeftover(manifest));

    FakeFormView view;
    Form1 form(view);
    form.Initialize();
#ifdef _WIN32
    EXPECT_EQ(ReadBytes(manifest), ThemeManifestText() + "\r\n");
#else
    EXPECT_FALSE(std::filesystem::exists(manifest));
#endif
}

TEST(Form1StartUp, FieldsAreEmptyUntilLoadAndThePathIsKeptAfterIt) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    FakeFormView view;
    Form1 form(view);
    EXPECT_EQ(form.Fields().preferenceFilePath, "");
    EXPECT_EQ(form.Fields().tweakValuesText, "");
    EXPECT_EQ(form.Fields().menuDelayText, "");
    form.Load();
    EXPECT_EQ(form.Fields().preferenceFilePath, userJs.string());
    // The profile moves: the window keeps the path it computed at Load.
    tree.WriteProfilesIni("[Profile0]\r\nPath=Elsewhere\r\n");
    form.cmdSpeedUp_Click(1);
    EXPECT_EQ(form.Fields().preferenceFilePath, userJs.string());
}

TEST(Form1StartUp, TheReadersLetTheWindowProcessItsMessagesAndTheHookGoesWithTheForm) {
    AppdataTree tree;
    WriteBytes(tree.MakeProfile(), SavedFile("1", "0:1:1:0:1:1:00250"));
    FakeFormView view;
    {
        Form1 form(view);
        form.Load();
        EXPECT_GT(view.pendingMessageRuns, 0);
    }
    const int runs = view.pendingMessageRuns;
    ProcessPendingMessages();
    EXPECT_EQ(view.pendingMessageRuns, runs);
}

// Another process replaces user.js while the window starts (here when the
// window lets its messages through): it shows one file's choices, never the
// speed mode of one file with the tweaks of the other.
TEST(Form1StartUp, AFileReplacedDuringLoadNeverMixesTwoFilesChoices) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    WriteBytes(userJs, SavedFile("2", "0:1:1:0:1:1:00250"));
    FakeFormView view;
    view.onPendingMessages = [&] { WriteBytes(userJs, SavedFile("1", "1:0:1:0:0:0:65000")); };
    Form1 form(view);
    form.Load();
    ExpectWindowShows(view, form,
                      {kSlow,
                       {kChecked, kChecked, kChecked, kChecked, kChecked, kChecked},
                       true, 250, "250 ms", "false:true:true:false:true:true", ":250"});
}

// Load tells the view which profile the window works on and why, from the
// one look-up it makes; without a profile, why there is none.
TEST(Form1StartUp, LoadTellsTheViewWhichProfileAndWhy) {
    struct Case {
        const char* name;
        const char* profilesIni;  // nullptr: no Didezuv folder at all
        std::string text;         // "{didezuv}" stands for the Didezuv folder
    };
    const Case cases[] = {
        {"installation",
         "[Profile0]\nName=old\nPath=a\nDefault=1\n[Profile1]\nName=default-main\nPath=b\n"
         "[Install4F96D1932A9F858E]\nDefault=b\n",
         "Didezuv profile: default-main (the installation's profile)\n{didezuv}" + Native("/b")},
        {"marked Default=1", "[Profile0]\nName=old\nPath=a\n[Profile1]\nName=work\nPath=b\nDefault=1\n",
         "Didezuv profile: work (marked Default=1)\n{didezuv}" + Native("/b")},
        {"first, without a Name", "[Profile1]\nName=x\nPath=a\n[Profile0]\nPath=b\n",
         "Didezuv profile: [Profile0] (the first profile)\n{didezuv}" + Native("/b")},
        {"a bad entry", "[Profile0]\nName=x\nPath=\n",
         "No Didezuv profile: {didezuv}" + Native("/profiles.ini") + ": the Path of section [Profile0] is empty"},
        {"no profiles.ini", "", "No Didezuv profile was found: {didezuv}" + Native("/profiles.ini") + " does not exist"},
        {"no Didezuv folder", nullptr, "No Didezuv profile was found: the folder {didezuv} does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppdataTree tree;
        if (c.profilesIni != nullptr) std::filesystem::create_directories(tree.DidezuvFolder());
        if (c.profilesIni != nullptr && *c.profilesIni != '\0') tree.WriteProfilesIni(c.profilesIni);
        std::string expected = c.text;
        expected.replace(expected.find("{didezuv}"), 9, tree.DidezuvFolder().string());
        FakeFormView view;
        Form1 form(view);
        form.Load();
        EXPECT_EQ(view.profileText, expected);
        // Told once, before anything the window shows of the profile's files.
        EXPECT_EQ(std::count_if(view.events.begin(), view.events.end(),
                                [](const std::string& event) { return event.rfind("profile: ", 0) == 0; }),
                  1);
    }
}

// ---------------------------------------------------------------- handlers

class Form1Handlers : public ::testing::Test {
protected:
    void SetUp() override {
        userJs_ = tree_.MakeProfile();
        form_.Load();
    }
    AppdataTree tree_;
    std::filesystem::path userJs_;
    FakeFormView view_;
    Form1 form_{view_};
};

TEST_F(Form1Handlers, SpeedClicksSelectExactlyOneMode) {
    struct Click {
        bool pictureButton;
        int index;
        SpeedMode expected;
    };
    for (const Click click : {Click{true, 2, kSlow}, Click{false, 1, kMedium}, Click{true, 0, kFast},
                              Click{false, 2, kSlow}, Click{true, 3, kSlow}, Click{false, -1, kSlow}}) {
        if (click.pictureButton) form_.cmdSpeedUp_Click(click.index);
        else form_.optSpeedUp_Click(click.index);
        EXPECT_EQ(form_.Fields().currentSpeedMode, click.expected) << click.index;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(view_.IsOptionSelected(Control::optSpeedUp, i), i == click.expected) << click.index << " " << i;
        }
    }
}

// Work that cannot get its memory is given up with a box, and the window
// goes on: here the memory runs out while Optimize tells that it wrote.
TEST_F(Form1Handlers, AHandlerThatRunsOutOfMemoryEndsWithABoxAndTheWindowGoesOn) {
    bool thrown = false;
    view_.onMessage = [&](const Message&) {
        if (!thrown) {
            thrown = true;
            throw std::bad_alloc();
        }
    };
    form_.RunHandler([&] { form_.cmdOptimized_Click(); });
    ASSERT_TRUE(thrown);
    ASSERT_FALSE(view_.messages.empty());
    EXPECT_EQ(view_.messages.back().text, ui::kOutOfMemoryText);
    EXPECT_EQ(view_.messages.back().icon, MessageIcon::Warning);
    EXPECT_EQ(view_.messages.back().title, version::kTitle);
    EXPECT_TRUE(test::ReadBytes(userJs_).ends_with("user_pref(\"didezuv.zephrix.speedmode\", 0);")) << "whole";

    // The next click runs whole.
    view_.messages.clear();
    form_.RunHandler([&] { form_.cmdOptimized_Click(); });
    ASSERT_FALSE(view_.messages.empty());
    EXPECT_EQ(view_.messages.back().text, kOptimizedMessage);
}

TEST_F(Form1Handlers, CheckBoxHandlerReadsAllSixBoxes) {
    view_.UserSetsCheck(0, kChecked);
    view_.UserSetsCheck(4, kChecked);
    view_.UserSetsCheck(2, kUnchecked);
    form_.chkMiscTweak_Click(4);
    EXPECT_EQ(form_.Fields().tweakValuesText, "false:false:false:false:true:false");
}

TEST_F(Form1Handlers, AutomaticSliderAndClickOnly) {
    form_.optMiscTweak_Click(1);
    EXPECT_EQ(form_.Fields().menuDelayText, ":0");
    for (const Control control : {Control::sldMiscTweak, Control::Label2, Control::Label3, Control::Label4}) {
        EXPECT_TRUE(view_.IsEnabled(control, 0)) << ui::ControlName(control);
    }

    view_.UserMovesSlider(600);
    form_.sldMiscTweak_Change();
    EXPECT_EQ(form_.Fields().menuDelayText, ":600");
    EXPECT_EQ(view_.GetCaption(Control::Label2, 0), "600 ms");

    form_.optMiscTweak_Click(0);
    EXPECT_EQ(form_.Fields().menuDelayText, ":65000");
    EXPECT_EQ(view_.GetCaption(Control::Label2, 0), "600 ms");
    for (const Control control : {Control::sldMiscTweak, Control::Label2, Control::Label3, Control::Label4}) {
        EXPECT_FALSE(view_.IsEnabled(control, 0)) << ui::ControlName(control);
    }

    // Back to automatic: the slider's value is kept; an unknown index does nothing.
    form_.optMiscTweak_Click(1);
    EXPECT_EQ(form_.Fields().menuDelayText, ":600");
    form_.optMiscTweak_Click(2);
    EXPECT_EQ(form_.Fields().menuDelayText, ":600");
    EXPECT_TRUE(view_.IsEnabled(Control::sldMiscTweak, 0));
}

TEST_F(Form1Handlers, TabsSwitchThePages) {
    struct Step {
        int tab;
        bool page0;
        bool page1;
    };
    // After Load only the speed page shows: the tweaks page it covers is
    // hidden, so that its controls take no focus unseen.
    EXPECT_TRUE(view_.IsVisible(Control::picMenu, 0));
    EXPECT_FALSE(view_.IsVisible(Control::picMenu, 1));
    for (const Step step : {Step{2, false, true}, Step{1, true, false}, Step{2, false, true}, Step{3, false, true}}) {
        view_.UserSelectsTab(step.tab);
        form_.TabStrip1_Click();
        EXPECT_EQ(view_.IsVisible(Control::picMenu, 0), step.page0) << step.tab;
        EXPECT_EQ(view_.IsVisible(Control::picMenu, 1), step.page1) << step.tab;
    }
}

TEST_F(Form1Handlers, OptimizeTwiceWritesTheSameFileAndSaysSoTwice) {
    form_.cmdSpeedUp_Click(2);
    view_.UserSetsCheck(5, kChecked);
    form_.chkMiscTweak_Click(5);
    form_.optMiscTweak_Click(1);
    view_.UserMovesSlider(250);
    form_.sldMiscTweak_Change();
    // The first Optimize keeps the original state (no user.js) as user.def:
    // Restore takes Backup's place, and nothing else of the window changes.
    view_.SetVisible(Control::cmdRestore, 0, true);
    auto before = view_.Snapshot();
    view_.SetVisible(Control::cmdRestore, 0, false);
    const ui::FormFields fields = form_.Fields();

    form_.cmdOptimized_Click();
    const std::string first = ReadBytes(userJs_);
    form_.cmdOptimized_Click();
    EXPECT_EQ(ReadBytes(userJs_), first);

    EXPECT_NE(first.find("user_pref(\"didezuv.zephrix.misctweak\", 1:0:1:0:0:1:00250);\r\n"), std::string::npos);
    EXPECT_TRUE(first.ends_with("user_pref(\"didezuv.zephrix.speedmode\", 2);"));
    ASSERT_EQ(view_.messages.size(), 2u);
    for (const Message& message : view_.messages) {
        EXPECT_EQ(message.text, "Your didezuv has been optimized successfuly");
        EXPECT_EQ(BoxKind(message), OkBox(MessageIcon::Information));
        EXPECT_EQ(message.title, "Didezuv Zephrix");
    }
    EXPECT_EQ(view_.Snapshot(), before);
    EXPECT_EQ(form_.Fields().tweakValuesText, fields.tweakValuesText);
    EXPECT_EQ(form_.Fields().menuDelayText, fields.menuDelayText);
    EXPECT_EQ(form_.Fields().currentSpeedMode, fields.currentSpeedMode);

    // What was written is what the next start shows.
    FakeFormView next;
    Form1 again(next);
    again.Load();
    ExpectWindowShows(next, again,
                      {kSlow, {kUnchecked, kUnchecked, kChecked, kChecked, kUnchecked, kChecked}, true, 250, "250 ms",
                       "true:false:true:false:false:true", ":250"});
}

TEST_F(Form1Handlers, ASecondOptimizeWaitingDuringTheWriteRunsWholeAndNested) {
    form_.cmdSpeedUp_Click(1);
    view_.onPendingMessages = [this] {
        // The user changed the mode and pressed Optimize again while the
        // first wrote: the inner one writes and reports first.
        form_.cmdSpeedUp_Click(0);
        form_.cmdOptimized_Click();
    };
    form_.cmdOptimized_Click();
    ASSERT_EQ(view_.messages.size(), 2u);
    EXPECT_EQ(view_.messages[0].text, kOptimizedMessage);
    EXPECT_EQ(view_.messages[1].text, kOptimizedMessage);
    // The outer write happened first, the inner one last.
    EXPECT_TRUE(ReadBytes(userJs_).ends_with("user_pref(\"didezuv.zephrix.speedmode\", 0);"));
}

TEST_F(Form1Handlers, OptimizeThatFailsLeavesTheFileAndWarns) {
    const std::string original = "user_pref(\"keep.me\", true);\r\n";
    const test::fs::path folder = userJs_.parent_path();
    const auto before = view_.Snapshot();
    const bool backupShown = view_.IsVisible(Control::cmdBackup, 0);
    const bool restoreShown = view_.IsVisible(Control::cmdRestore, 0);
    const auto reset = [&] {
        for (const std::string& name : test::ListFolder(folder)) test::fs::remove(folder / name);
        WriteBytes(userJs_, original);
        view_.messages.clear();
        // A run that kept the user's file showed Restore in Backup's place.
        view_.SetVisible(Control::cmdBackup, 0, backupShown);
        view_.SetVisible(Control::cmdRestore, 0, restoreShown);
    };
    const long calls = test::FailEachCallInTurn<std::vector<Message>>(
        reset,
        [&] {
            form_.cmdOptimized_Click();
            return view_.messages;
        },
        [&](long n, const std::vector<Message>& shown) {
            ASSERT_FALSE(shown.empty()) << n;
            const auto optimized = std::find_if(shown.begin(), shown.end(),
                                                [](const Message& m) { return m.text == kOptimizedMessage; });
            if (optimized != shown.end()) {
                // Written: the user's own file was kept first (its box before
                // the success message), and a step whose failure does not
                // stop the write is warned about after it.
                EXPECT_NE(ReadBytes(userJs_), original) << n;
                // (As user.def, or beside it when user.def could not be read.)
                const std::vector<std::string> names = test::ListFolder(folder);
                EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                    return name != "user.js" && ReadBytes(folder / name) == original;
                })) << n;
                EXPECT_EQ(shown.front().text.rfind("Your own user.js", 0), 0u) << shown.front().text;
                return;
            }
            ASSERT_EQ(shown.size(), 1u) << n;
            EXPECT_EQ(ReadBytes(userJs_), original) << n;
            EXPECT_EQ(BoxKind(shown[0]), OkBox(MessageIcon::Warning)) << n;
            EXPECT_EQ(shown[0].title, "Didezuv Zephrix") << n;
            EXPECT_TRUE(shown[0].text.starts_with("Didezuv was not optimized.\n\n")) << shown[0].text;
            EXPECT_EQ(view_.Snapshot(), before) << n;
        });
    EXPECT_GT(calls, 0);
}

TEST_F(Form1Handlers, OptimizeWithoutAProfileSaysThatNoneWasFound) {
    std::filesystem::remove(tree_.DidezuvFolder() / "profiles.ini");
    form_.cmdOptimized_Click();
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(BoxKind(view_.messages[0]), OkBox(MessageIcon::Warning));
    EXPECT_NE(view_.messages[0].text.find("no Didezuv profile was found"), std::string::npos) << view_.messages[0].text;
    // It names the folder searched, with no doubled separator before user.js.
    EXPECT_NE(view_.messages[0].text.find("\n" + tree_.DidezuvFolder().string() + "\n"), std::string::npos)
        << view_.messages[0].text;
    EXPECT_EQ(view_.messages[0].text.find(test::Native("//")), std::string::npos) << view_.messages[0].text;
    EXPECT_FALSE(std::filesystem::exists(userJs_));
}

// A local page's address on this system.
std::string LocalPage(const std::string& path) {
#ifdef _WIN32
    return path;
#else
    return "file://" + path;
#endif
}

// The page the About box opens from a test program: the test builds set no
// address and put no help page beside a test program, so it is the installed
// help page; Windows installs none, so it is the one beside the program.
std::string AboutPageOfThisTestProgram() {
    if (*version::kMakerUrl != '\0') return version::kMakerUrl;
#ifdef _WIN32
    std::string folder;
    std::string fileName;
    EXPECT_TRUE(platform::GetExecutableLocation(folder, fileName));
    return folder + "\\help.html";
#else
    return LocalPage(version::kInstalledHelpPage);
#endif
}

TEST_F(Form1Handlers, AboutShowsFourLinesThenAsksForTheWebPage) {
    for (const MessageAnswer answer : {MessageAnswer::Ok, MessageAnswer::No /* closed another way */}) {
        view_.events.clear();
        view_.answers = {answer};
        form_.cmdAbout_Click();
        ASSERT_EQ(view_.events.size(), 2u);
        EXPECT_EQ(view_.events[0],
                  "message: Didezuv Zephrix v1.1.2\n\n"
                  "Written by the Zephrix team for everyone who wants a quicker Didezuv.\n"
                  "Press OK to visit our web page.");
        EXPECT_EQ(view_.events[1], "web: " + AboutPageOfThisTestProgram());
        EXPECT_EQ(BoxKind(view_.messages.back()), OkBox(MessageIcon::Information));
        EXPECT_EQ(view_.messages.back().title, "About");
    }
    const std::string text = ui::AboutText();
    EXPECT_TRUE(text.starts_with("Didezuv Zephrix v1.1.2\n\n")) << text;
    const std::size_t credit = text.find('\n', std::string("Didezuv Zephrix v1.1.2\n\n").size());
    ASSERT_NE(credit, std::string::npos);
    EXPECT_EQ(text.find('\n', credit + 1), std::string::npos) << "four lines";
    EXPECT_NE(text.find("OK", credit), std::string::npos) << "the closing line says OK opens the page";
    // Without an address set at build time, the help page built with the
    // programs; in this build tree it lies beside the test program or is the
    // installed one.
    if (*version::kMakerUrl == '\0') {
        EXPECT_TRUE(ui::AboutPageAddress().ends_with("help.html")) << ui::AboutPageAddress();
    }
}

TEST(AboutPageTest, TheMakersAddressThenTheHelpPageBesideTheProgramThenTheInstalledOne) {
    struct Case {
        const char* makerUrl;
        const char* besidePath;
        bool besideFound;
        const char* installedPage;
        std::string expected;
    };
    for (const Case& c : {
             Case{"https://zephrix.example/", "/opt/z/help.html", true, "/usr/share/doc/z/help.html",
                  "https://zephrix.example/"},
             Case{"", "/opt/z/help.html", true, "/usr/share/doc/z/help.html", LocalPage("/opt/z/help.html")},
             Case{"", "/opt/z/help.html", false, "/usr/share/doc/z/help.html", LocalPage("/usr/share/doc/z/help.html")},
             // Nothing installed (Windows): the page beside the program all the same.
             Case{"", "/opt/z/help.html", false, "", LocalPage("/opt/z/help.html")},
             // The program's folder unknown.
             Case{"", "", false, "/usr/share/doc/z/help.html", LocalPage("/usr/share/doc/z/help.html")},
         }) {
        EXPECT_EQ(ui::ChooseAboutPageAddress(c.makerUrl, c.besidePath, c.besideFound, c.installedPage), c.expected)
            << "maker '" << c.makerUrl << "', beside '" << c.besidePath << "' " << c.besideFound << ", installed '"
            << c.installedPage << "'";
    }
}

// ---------------------------------------------------------------- backup and restore

struct ButtonCase {
    const char* name;
    bool userJs;
    bool userDef;
    bool backupShown;
    bool restoreShown;
};

void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }

class BackupButtonsAtLoad : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(BackupButtonsAtLoad, AtMostOneShows) {
    const ButtonCase& c = GetParam();
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    if (c.userJs) WriteBytes(userJs, "user_pref(\"a\", 1);\r\n");
    if (c.userDef) WriteBytes(UserDefPath(userJs.string()), "user_pref(\"b\", 2);\r\n");
    FakeFormView view;
    Form1 form(view);
    form.Load();
    EXPECT_EQ(view.IsVisible(Control::cmdBackup, 0), c.backupShown);
    EXPECT_EQ(view.IsVisible(Control::cmdRestore, 0), c.restoreShown);
}

INSTANTIATE_TEST_SUITE_P(Form1, BackupButtonsAtLoad,
                         ::testing::Values(ButtonCase{"NoFiles", false, false, false, false},
                                           ButtonCase{"OnlyPreferenceFile", true, false, true, false},
                                           ButtonCase{"Both", true, true, false, true},
                                           ButtonCase{"OnlyBackup", false, true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class Form1Backup : public Form1Handlers {
protected:
    void SetUp() override {
        userJs_ = tree_.MakeProfile();
        WriteBytes(userJs_, kCurrent);
        userDef_ = UserDefPath(userJs_.string());
    }
    void LoadWithBackup(const std::optional<std::string>& backup) {
        if (backup) WriteBytes(userDef_, *backup);
        form_.Load();
    }
    // The program's own (it holds a marker), so a restore keeps no copy of it.
    const std::string kCurrent = "user_pref(\"didezuv.zephrix.speedmode\", 1);\r\n";
    const std::string kOld = "user_pref(\"old\", 0);\r\n";
    std::filesystem::path userDef_;
};

TEST_F(Form1Backup, FirstBackupCopiesWithoutAQuestionAndRestoreTakesItsPlace) {
    LoadWithBackup(std::nullopt);
    ASSERT_TRUE(view_.IsVisible(Control::cmdBackup, 0));
    form_.cmdBackup_Click();
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_EQ(ReadBytes(userDef_), kCurrent);
    EXPECT_FALSE(view_.IsVisible(Control::cmdBackup, 0));
    EXPECT_TRUE(view_.IsVisible(Control::cmdRestore, 0));
}

TEST_F(Form1Backup, AnExistingBackupIsReplacedOnlyAfterYes) {
    struct Case {
        MessageAnswer answer;
        std::string backupAfter;
    };
    LoadWithBackup(kOld);
    for (const Case& c : {Case{MessageAnswer::No, kOld}, Case{MessageAnswer::Yes, kCurrent}}) {
        WriteBytes(userDef_, kOld);
        // The button shows again as it would at a start with only user.js.
        view_.SetVisible(Control::cmdBackup, 0, true);
        view_.SetVisible(Control::cmdRestore, 0, false);
        view_.messages.clear();
        view_.answers = {c.answer};
        form_.cmdBackup_Click();
        ASSERT_EQ(view_.messages.size(), 1u);
        EXPECT_EQ(view_.messages[0].text, "Backup file is already exist. Do you want to overwrite it?");
        EXPECT_EQ(BoxKind(view_.messages[0]), std::pair(MessageIcon::Question, MessageButtons::YesNo));
        EXPECT_EQ(view_.messages[0].title, "Didezuv Zephrix");
        EXPECT_EQ(ReadBytes(userDef_), c.backupAfter);
        EXPECT_FALSE(view_.IsVisible(Control::cmdBackup, 0));
        EXPECT_TRUE(view_.IsVisible(Control::cmdRestore, 0));
    }
}

TEST_F(Form1Backup, AFailedBackupWarnsAndTheBackupButtonStays) {
    LoadWithBackup(std::nullopt);
    std::filesystem::remove(userJs_);
    form_.cmdBackup_Click();
    ASSERT_EQ(view_.messages.size(), 1u);
    const Message& shown = view_.messages[0];
    EXPECT_EQ(BoxKind(shown), OkBox(MessageIcon::Warning));
    EXPECT_EQ(shown.title, "Didezuv Zephrix");
    EXPECT_TRUE(shown.text.starts_with("No backup was made.\n\n")) << shown.text;
    EXPECT_NE(shown.text.find(userJs_.string()), std::string::npos) << shown.text;
    EXPECT_FALSE(std::filesystem::exists(userDef_));
    EXPECT_TRUE(view_.IsVisible(Control::cmdBackup, 0));
    EXPECT_FALSE(view_.IsVisible(Control::cmdRestore, 0));
}

TEST_F(Form1Backup, RestorePutsTheBackupBackEveryTime) {
    LoadWithBackup(kOld);
    ASSERT_TRUE(view_.IsVisible(Control::cmdRestore, 0));
    ASSERT_TRUE(view_.IsOptionSelected(Control::optSpeedUp, 1)) << "the saved Medium";
    for (int time = 0; time < 2; ++time) {
        WriteBytes(userJs_, kCurrent);
        view_.messages.clear();
        form_.cmdRestore_Click();
        EXPECT_EQ(ReadBytes(userJs_), kOld);
        EXPECT_EQ(ReadBytes(userDef_), kOld);
        ASSERT_EQ(view_.messages.size(), 1u);
        EXPECT_EQ(view_.messages[0].text, "Your settings has been restored successfuly");
        EXPECT_EQ(BoxKind(view_.messages[0]), OkBox(MessageIcon::None));
        EXPECT_EQ(view_.messages[0].title, "Didezuv Zephrix");
    }
    // The window shows what the restored file holds, as at a start: no saved
    // choices there, so the first-start ones.
    ExpectWindowShows(view_, form_,
                      {kFast, {kUnchecked, kUnchecked, kChecked, kChecked, kUnchecked, kUnchecked}, false, 0, "0 ms",
                       "true:false:true:false:false:false", ":65000"});
}

// A user.def of the program's own: after the restore the window shows its
// choices, so that the next Optimize writes them again rather than undo the
// restore.
TEST_F(Form1Backup, AfterARestoreTheWindowShowsTheRestoredChoices) {
    const std::string saved = ComposeUserJs(kSlow, ComposeMiscTweakBlock("false:true:true:false:true:true:250").value_or(""));
    LoadWithBackup(saved);
    form_.cmdRestore_Click();
    ASSERT_EQ(ReadBytes(userJs_), saved);
    ExpectWindowShows(view_, form_,
                      {kSlow, {kChecked, kChecked, kChecked, kChecked, kChecked, kChecked}, true, 250, "250 ms",
                       "false:true:true:false:true:true", ":250"});
    form_.cmdOptimized_Click();
    EXPECT_EQ(ReadBytes(userJs_), saved);
}

// A user.js of the user's own that user.def does not hold is kept beside it,
// said so before the restore's own message.
TEST_F(Form1Backup, ARestoreKeepsAndTellsAUserJsOfTheUsersOwn) {
    LoadWithBackup(kOld);
    WriteBytes(userJs_, "user_pref(\"mine\", 1);\r\n");
    form_.cmdRestore_Click();
    ASSERT_EQ(view_.messages.size(), 2u);
    EXPECT_EQ(view_.messages[0].text.rfind("Your own user.js", 0), 0u) << view_.messages[0].text;
    EXPECT_NE(view_.messages[0].text.find("user.js.kept-"), std::string::npos) << view_.messages[0].text;
    EXPECT_EQ(view_.messages[1].text, "Your settings has been restored successfuly");
    EXPECT_EQ(ReadBytes(userJs_), kOld);
}

TEST_F(Form1Backup, ARestoreWithoutTheBackupKeepsThePreferenceFileAndWarns) {
    LoadWithBackup(kOld);
    std::filesystem::remove(userDef_);
    form_.cmdRestore_Click();
    EXPECT_EQ(ReadBytes(userJs_), kCurrent);
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(BoxKind(view_.messages[0]), OkBox(MessageIcon::Warning));
    EXPECT_TRUE(view_.messages[0].text.starts_with("Your settings were not restored.\n\n")) << view_.messages[0].text;
    EXPECT_NE(view_.messages[0].text.find(userDef_.string()), std::string::npos) << view_.messages[0].text;
}

TEST(Form1FailureText, NamesWhatFailedThePathAndTheReasonOneALine) {
    EXPECT_EQ(ui::FailureText("Heading.", Failure{FailureKind::kSystem, "Could not write", "/p/user.js", "disk full"}),
              "Heading.\n\nCould not write\n/p/user.js\ndisk full");
    EXPECT_EQ(ui::FailureText("Heading.", Failure{FailureKind::kSystem, "Could not write", "", "disk full"}),
              "Heading.\n\nCould not write\ndisk full");
    EXPECT_EQ(ui::FailureText("Heading.", Failure{}), "Heading.");
}

TEST(Form1Names, ControlArraysCarryTheirIndex) {
    EXPECT_EQ(ui::ControlName(Control::chkMiscTweak, 3), "chkMiscTweak(3)");
    EXPECT_EQ(ui::ControlName(Control::picMenu, 0), "picMenu(0)");
    EXPECT_EQ(ui::ControlName(Control::cmdAbout), "cmdAbout");
    EXPECT_EQ(ui::ControlName(Control::imgDidezuv), "imgDidezuv");
}

// Saved choices the window cannot read: once shown it warns, naming the file
// and the reason, and Optimize asks before it writes over the file. A file
// that is missing or readable brings neither.
TEST(Form1UnreadChoices, TheWindowWarnsAndOptimizeAsks) {
    enum class Kind { Missing, Readable, AFolder };
    for (const Kind kind : {Kind::Missing, Kind::Readable, Kind::AFolder}) {
        AppdataTree tree;
        const auto userJs = tree.MakeProfile();
        if (kind == Kind::Readable) WriteBytes(userJs, "user_pref(\"a\", 1);\r\n");
        if (kind == Kind::AFolder) std::filesystem::create_directory(userJs);
        FakeFormView view;
        Form1 form(view);
        form.Load();
        form.Shown();
        if (kind != Kind::AFolder) {
            EXPECT_TRUE(view.messages.empty()) << static_cast<int>(kind);
            form.cmdOptimized_Click();
            // The readable file is the user's own: kept as user.def, and said so first.
            ASSERT_EQ(view.messages.size(), kind == Kind::Readable ? 2u : 1u);
            EXPECT_EQ(view.messages.back().text, "Your didezuv has been optimized successfuly");
            continue;
        }
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].icon, MessageIcon::Warning);
        EXPECT_EQ(view.messages[0].buttons, MessageButtons::Ok);
        const std::string heading = "The saved choices could not be read from the preference file.\n\n" + userJs.string() + "\n";
        const std::string& warning = view.messages[0].text;
        ASSERT_EQ(warning.rfind(heading, 0), 0u) << warning;
        const std::size_t reasonEnd = warning.find("\n\nThe window shows the first-start choices instead.");
        ASSERT_NE(reasonEnd, std::string::npos) << warning;
        EXPECT_GT(reasonEnd, heading.size()) << "the reason is named: " << warning;
        view.answers = {MessageAnswer::No};
        form.cmdOptimized_Click();
        ASSERT_EQ(view.messages.size(), 2u);
        EXPECT_EQ(view.messages[1].buttons, MessageButtons::YesNoDefaultNo);
        EXPECT_NE(view.messages[1].text.find(userJs.string()), std::string::npos) << view.messages[1].text;
        EXPECT_TRUE(view.messages[1].text.ends_with("Do you want to write over it?")) << view.messages[1].text;
        EXPECT_TRUE(std::filesystem::is_directory(userJs)) << "No writes nothing";
    }
}

}  // namespace
}  // namespace zephrix::test

namespace zephrix::test {
namespace {

// ---------------------------------------------------------------- Didezuv's profile

// Slow's user.js and the prefs.js Didezuv wrote while it ran with it.
const std::string& kStoredAfterSlow = kPrefsJsAfterSlow;

class Form1Profile : public Form1Handlers {
protected:
    void SetUp() override {
        userJs_ = tree_.MakeProfile();
        prefsJs_ = userJs_.parent_path() / "prefs.js";
        WriteBytes(userJs_, ComposeUserJs(kSlow, ComposeMiscTweakBlock("true:false:true:false:false:false:65000").value_or("")));
        WriteBytes(prefsJs_, kStoredAfterSlow);
        form_.Load();
    }
    std::filesystem::path prefsJs_;
};

// While Didezuv runs with the profile: a warning titled "Didezuv Zephrix"
// with Retry and Cancel. Cancel changes nothing; Retry after Didezuv ended
// writes user.js, takes Slow's values out of prefs.js and says so.
TEST_F(Form1Profile, OptimizeWhileDidezuvRunsAsksToCloseItFirst) {
    const std::string slow = ReadBytes(userJs_);
    form_.cmdSpeedUp_Click(kFast);
    std::optional<HeldProfileLock> running(std::in_place, userJs_.parent_path());
    ASSERT_TRUE(running->Held());

    view_.answers = {MessageAnswer::Retry, MessageAnswer::Cancel};
    form_.cmdOptimized_Click();
    ASSERT_EQ(view_.messages.size(), 2u) << "Retry while it still runs asks again";
    for (const Message& box : view_.messages) {
        EXPECT_EQ(box.text, "Didezuv is running with this profile. Close Didezuv, then press Retry.");
        EXPECT_EQ(box.title, "Didezuv Zephrix");
        EXPECT_EQ(BoxKind(box), std::pair(MessageIcon::Warning, MessageButtons::RetryCancel));
    }
    EXPECT_EQ(ReadBytes(userJs_), slow);
    EXPECT_EQ(ReadBytes(prefsJs_), kStoredAfterSlow);

    view_.messages.clear();
    view_.answers = {MessageAnswer::Retry};
    // Didezuv is closed while the warning shows.
    view_.onMessage = [&running](const Message&) { running.reset(); };
    form_.cmdOptimized_Click();
    ASSERT_EQ(view_.messages.size(), 2u);
    EXPECT_EQ(view_.messages[1].text, "Your didezuv has been optimized successfuly");
    EXPECT_TRUE(ReadBytes(userJs_).ends_with("user_pref(\"didezuv.zephrix.speedmode\", 0);"));
    // Fast does not give content.maxtextrun; it gives the marker again.
    EXPECT_EQ(ReadBytes(prefsJs_), WithoutLine(kStoredAfterSlow, kMaxTextRunLine));
}

TEST_F(Form1Profile, RestoreWhileDidezuvRunsAsksToCloseItFirst) {
    const std::string own = "user_pref(\"browser.startup.homepage\", \"about:blank\");\r\n";
    WriteBytes(UserDefPath(userJs_.string()), own);
    const std::string slow = ReadBytes(userJs_);
    HeldProfileLock running(userJs_.parent_path());
    view_.answers = {MessageAnswer::Cancel};
    form_.cmdRestore_Click();
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(BoxKind(view_.messages[0]), std::pair(MessageIcon::Warning, MessageButtons::RetryCancel));
    EXPECT_EQ(ReadBytes(userJs_), slow);

    running.Release();
    view_.messages.clear();
    form_.cmdRestore_Click();
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].text, "Your settings has been restored successfuly");
    EXPECT_EQ(ReadBytes(userJs_), own);
    EXPECT_EQ(ReadBytes(prefsJs_), kPrefsJsUsersOwn) << "every value of ours went";
}

// A prefs.js that cannot be read: user.js is written all the same, the
// Optimize message shows as always, and a warning after it names prefs.js.
TEST_F(Form1Profile, APrefsJsThatCannotBeReadIsWarnedAboutAfterTheMessage) {
    std::filesystem::remove(prefsJs_);
    std::filesystem::create_directories(prefsJs_ / "inside");
    form_.cmdSpeedUp_Click(kFast);
    form_.cmdOptimized_Click();
    ASSERT_EQ(view_.messages.size(), 2u);
    EXPECT_EQ(view_.messages[0].text, "Your didezuv has been optimized successfuly");
    EXPECT_EQ(BoxKind(view_.messages[1]), OkBox(MessageIcon::Warning));
    EXPECT_NE(view_.messages[1].text.find(prefsJs_.string()), std::string::npos) << view_.messages[1].text;
    EXPECT_TRUE(ReadBytes(userJs_).ends_with("user_pref(\"didezuv.zephrix.speedmode\", 0);"));
}

// A user.js of the user's own: kept as user.def, told in an information box
// of its own before the Optimize message, whose text stays as it is.
TEST_F(Form1Profile, TheUsersOwnUserJsIsKeptAndSaidSoBeforeTheMessage) {
    const std::string own = "// mine\r\nuser_pref(\"browser.startup.homepage\", \"about:blank\");\r\n";
    WriteBytes(userJs_, own);
    form_.cmdOptimized_Click();
    ASSERT_EQ(view_.messages.size(), 2u);
    EXPECT_EQ(BoxKind(view_.messages[0]), OkBox(MessageIcon::Information));
    EXPECT_NE(view_.messages[0].text.find(UserDefPath(userJs_.string())), std::string::npos);
    EXPECT_EQ(view_.messages[1].text, "Your didezuv has been optimized successfuly");
    EXPECT_EQ(ReadBytes(UserDefPath(userJs_.string())), own);
}

}  // namespace
}  // namespace zephrix::test
