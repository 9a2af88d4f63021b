#include "ui/form1.h"

#include "optimizer/backup_restore.h"
#include "optimizer/pending_messages.h"
#include "optimizer/preference_writer.h"
#include "optimizer/profile_change.h"
#include "optimizer/profile_locator.h"
#include "optimizer/saved_choices.h"
#include "optimizer/saved_state_reader.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "theme/xp_theme.h"
#include "ui/about_page.h"
#include "zephrix_version.h"

namespace zephrix::ui {

namespace {

constexpr const char* kControlNames[] = {
    "Form1",        "cmdAbout",     "cmdBackup", "cmdRestore", "cmdOptimized", "picMenu",    "cmdSpeedUp", "optSpeedUp",
    "fraSpeedUp",   "Label1",       "chkMiscTweak", "optMiscTweak", "sldMiscTweak", "fraMiscTweak", "Label2", "Label3",
    "Label4",       "Label5",       "TabStrip1", "Image2",     "Image1",       "imgDidezuv",
};
static_assert(std::size(kControlNames) == static_cast<std::size_t>(Control::imgDidezuv) + 1);

// The four controls that matter only when menus open automatically.
constexpr Control kDelayControls[] = {Control::Label2, Control::Label3, Control::Label4, Control::sldMiscTweak};

}  // namespace

bool IsControlArray(Control control) {
    switch (control) {
        case Control::picMenu:
        case Control::cmdSpeedUp:
        case Control::optSpeedUp:
        case Control::chkMiscTweak:
        case Control::optMiscTweak: return true;
        default: return false;
    }
}

std::string ControlName(Control control, int index) {
    std::string name = kControlNames[static_cast<std::size_t>(control)];
    if (IsControlArray(control)) name += "(" + std::to_string(index) + ")";
    return name;
}

std::string AboutText() {
    return std::string(version::kTitle) + " v" + version::kDisplay + "\n" +
           "\n" +
           "Written by the Zephrix team for everyone who wants a quicker Didezuv.\n" +
           "Press OK to visit our web page.";
}

Form1::Form1(FormView& view) : view_(view) {
    SetPendingMessagesHook([this] { view_.ProcessPendingMessages(); });
}

Form1::~Form1() { SetPendingMessagesHook(nullptr); }

void Form1::Initialize() {
    // Only where the system reads it: elsewhere the manifest means nothing,
    // and a file beside a packaged program (in /usr/bin) would belong to no
    // package.
    if constexpr (platform::kSystemReadsThemeManifest) WriteThemeManifest();
}

void Form1::Load() {
    // The profile is located once; run by the superuser (acting as the owner
    // of the Didezuv folder), a profile of yet another user is refused before
    // anything in it is read.
    LocatedProfile profile;
    Failure notLocated;
    const bool located = LocateProfile(profile, &notLocated);
    refusedProfile_ = {};
    if (located && !platform::FolderIsOfCurrentUser(profile.folder, &refusedProfile_)) {
        Explain(&refusedProfile_, "Could not open the profile", profile.folder);
    }
    view_.SetProfileText(ProfileText(profile, located, notLocated, refusedProfile_));
    fields_.preferenceFilePath = refusedProfile_ ? std::string() : PreferenceFilePathOf(profile, located);
    // Both saved choices come from one read, so a file replaced meanwhile
    // never shows one file's mode with another's tweaks. A hand-edited file
    // may hold a mode without a button: it counts as Fast.
    Failure readFailure;
    const Choices saved =
        refusedProfile_ ? DesignTimeChoices() : LoadSavedChoices(fields_.preferenceFilePath, &readFailure);
    // A missing file simply holds no saved choices; one that is there (or may
    // be) but cannot be read is reported once the window shows.
    unreadChoices_ = {};
    if (readFailure) unreadChoices_ = {readFailure.kind, "", fields_.preferenceFilePath, readFailure.reason};
    UpdateTweakValuesText();
    SwitchMenuOpening(kClickOnlyOption);
    ApplyChoices(saved);
    if (!refusedProfile_) ShowBackupOrRestoreButton();
    ShowFirstPageOnly();
}

void Form1::Shown() {
    if (refusedProfile_) {
        ShowMessage({refusedProfile_.Describe(), MessageIcon::Warning, MessageButtons::Ok, version::kTitle});
        return;
    }
    if (!unreadChoices_) return;
    ShowMessage({UnreadChoicesText(unreadChoices_), MessageIcon::Warning, MessageButtons::Ok, version::kTitle});
}

void Form1::cmdSpeedUp_Click(int index) { SelectSpeedMode(index); }

void Form1::optSpeedUp_Click(int index) { SelectSpeedMode(index); }

void Form1::chkMiscTweak_Click(int /*index*/) { UpdateTweakValuesText(); }

void Form1::optMiscTweak_Click(int index) { SwitchMenuOpening(index); }

void Form1::sldMiscTweak_Change() { UpdateMenuDelay(); }

void Form1::TabStrip1_Click() {
    switch (view_.SelectedTab(Control::TabStrip1)) {
        case 1:
            view_.SetVisible(Control::picMenu, 0, true);
            view_.SetVisible(Control::picMenu, 1, false);
            break;
        case 2:
            view_.SetVisible(Control::picMenu, 0, false);
            view_.SetVisible(Control::picMenu, 1, true);
            break;
        default: break;
    }
}

void Form1::cmdOptimized_Click() {
    // Locals only: a second Optimize may run nested inside ApplySpeedMode.
    // Written over only when the user said so, after Load could not read it.
    WriteOptions options;
    if (unreadChoices_) {
        // The file may hold choices the window never showed: the user says
        // whether to write over them.
        const Failure unread = unreadChoices_;
        // No is the default: a reflexive Enter must not write over the file.
        const Message question{OverwriteUnreadQuestion(unread), MessageIcon::Warning, MessageButtons::YesNoDefaultNo,
                               version::kTitle};
        if (ShowMessage(question) != MessageAnswer::Yes) return;
        options.overwriteUnread = true;
    }
    BuildMiscTweakBlock(fields_.tweakValuesText + fields_.menuDelayText);
    const SpeedMode mode = fields_.currentSpeedMode;
    Failure failure;
    ProfileChange change;
    bool written = false;
    for (;;) {
        failure = {};
        change = {};
        written = IsSpeedMode(mode) && ApplySpeedMode(mode, &failure, &change, options);
        // While Didezuv runs with the profile nothing is written; Retry tries
        // again, Cancel leaves everything as it is.
        if (written || !change.running || !AskToCloseDidezuv()) break;
    }
    if (!written && change.running) return;
    if (written) unreadChoices_ = {};
    if (written) {
        if (!change.keptUserJsAs.empty() && !change.keptNoUserJs) {
            ShowMessage({OwnFileKeptText(change.keptUserJsAs), MessageIcon::Information, MessageButtons::Ok,
                         version::kTitle});
        }
        // The original kept as user.def is there to restore: Restore takes
        // Backup's place at once (a Backup now would only overwrite it).
        ShowBackupOrRestoreButton();
        ShowMessage({kOptimizedMessage, MessageIcon::Information, MessageButtons::Ok, version::kTitle});
        ShowPrefsJsFailure(change);
    } else {
        ShowFailure("Didezuv was not optimized.", failure);
    }
}

void Form1::cmdAbout_Click() {
    ShowMessage({AboutText(), MessageIcon::Information, MessageButtons::Ok, kAboutTitle});
    // A box with only OK gives OK however it is closed: the page is asked
    // for after every close.
    view_.OpenWebAddress(AboutPageAddress());
}

void Form1::cmdBackup_Click() {
    if (refusedProfile_) {
        ShowFailure("No backup was made.", refusedProfile_);
        return;
    }
    Failure failure;
    const MessageBoxFunction ask = [this](const Message& message) { return ShowMessage(message); };
    if (BackupPreferenceFile(fields_.preferenceFilePath, ask, &failure) == BackupResult::Failed) {
        ShowFailure("No backup was made.", failure);
    }
    // Restore takes the place of Backup whenever there is a backup to restore:
    // a fresh copy, or the old one kept after No or after a failed copy.
    if (UserDefFound(fields_.preferenceFilePath)) {
        view_.SetVisible(Control::cmdBackup, 0, false);
        view_.SetVisible(Control::cmdRestore, 0, true);
    }
}

void Form1::cmdRestore_Click() {
    if (refusedProfile_) {
        ShowFailure("Your settings were not restored.", refusedProfile_);
        return;
    }
    Failure failure;
    ProfileChange change;
    const MessageBoxFunction show = [this](const Message& message) { return ShowMessage(message); };
    for (;;) {
        failure = {};
        change = {};
        // The kept copy of a user.js of the user's own is told before the
        // restore's own message.
        const MessageBoxFunction showAfterKept = [&](const Message& message) {
            if (!change.keptUserJsAs.empty()) {
                ShowMessage({OwnFileKeptText(change.keptUserJsAs), MessageIcon::Information, MessageButtons::Ok,
                             version::kTitle});
            }
            return show(message);
        };
        if (RestorePreferenceFile(fields_.preferenceFilePath, showAfterKept, &failure, &change)) {
            ShowPrefsJsFailure(change);
            // The window shows what the restored file holds, read back as at
            // its start, so that the next Optimize never undoes the restore.
            ApplyChoices(LoadSavedChoices(fields_.preferenceFilePath));
            return;
        }
        if (!change.running || !AskToCloseDidezuv()) break;
    }
    if (!change.running) ShowFailure("Your settings were not restored.", failure);
}

bool Form1::AskToCloseDidezuv() {
    return ShowMessage({kDidezuvRunningText, MessageIcon::Warning, MessageButtons::RetryCancel, version::kTitle}) ==
           MessageAnswer::Retry;
}

void Form1::ShowPrefsJsFailure(const ProfileChange& change) {
    if (!change.prefsJsFailure) return;
    ShowMessage({PrefsJsFailureText(change.prefsJsFailure), MessageIcon::Warning, MessageButtons::Ok,
                 version::kTitle});
}

void Form1::SelectSpeedMode(int index) {
    if (!IsSpeedMode(index)) return;
    view_.SelectOption(Control::optSpeedUp, index);
    fields_.currentSpeedMode = static_cast<SpeedMode>(index);
}

void Form1::UpdateTweakValuesText() {
    CheckStates states{};
    for (int k = 0; k < kTweakCount; ++k) {
        states[static_cast<std::size_t>(k)] = view_.GetCheckState(Control::chkMiscTweak, k);
    }
    fields_.tweakValuesText = BuildTweakValuesText(states);
}

void Form1::SwitchMenuOpening(int index) {
    if (index == kClickOnlyOption) {
        SetDelayControlsEnabled(false);
        fields_.menuDelayText = BuildMenuDelayText(kClickOnlyDelay);
    } else if (index == kAutomaticOption) {
        SetDelayControlsEnabled(true);
        fields_.menuDelayText = BuildMenuDelayText(view_.GetSliderValue(Control::sldMiscTweak));
    }
}

void Form1::UpdateMenuDelay() {
    const std::int32_t value = view_.GetSliderValue(Control::sldMiscTweak);
    fields_.menuDelayText = BuildMenuDelayText(value);
    view_.SetCaption(Control::Label2, 0, std::to_string(value) + " ms");
}

void Form1::SetDelayControlsEnabled(bool enabled) {
    for (const Control control : kDelayControls) view_.SetEnabled(control, 0, enabled);
}

void Form1::ApplyChoices(const Choices& choices) {
    SelectSpeedMode(choices.speedMode);
    for (int k = 0; k < kTweakCount; ++k) {
        view_.SetCheckState(Control::chkMiscTweak, k, choices.checkStates[static_cast<std::size_t>(k)]);
        chkMiscTweak_Click(k);
    }
    // The slider first, then the menu opening: click-only keeps the slider's
    // value (and Label2's caption) while its delay text is ":65000".
    if (view_.GetSliderValue(Control::sldMiscTweak) != choices.sliderValue) {
        // Only a hand-edited file holds a delay outside the slider's range; the
        // slider takes the nearest end and the texts follow the slider.
        view_.SetSliderValue(Control::sldMiscTweak, ClampMenuDelay(choices.sliderValue));
        sldMiscTweak_Change();
    }
    const int option = choices.clickOnly ? kClickOnlyOption : kAutomaticOption;
    view_.SelectOption(Control::optMiscTweak, option);
    optMiscTweak_Click(option);
}

void Form1::ShowFirstPageOnly() {
    // The speed page covers the tweaks page exactly, so hiding the covered
    // page changes nothing on the screen; but a page that is only covered
    // would still take the keyboard focus and read as showing to a screen
    // reader, and Space would toggle boxes nobody sees.
    view_.SetVisible(Control::picMenu, 0, true);
    view_.SetVisible(Control::picMenu, 1, false);
}

void Form1::ShowBackupOrRestoreButton() {
    const std::string& path = fields_.preferenceFilePath;
    const bool preferenceFileFound = platform::FileExists(path);
    const bool backupFound = UserDefFound(path);
    // The one that goes is hidden first, so that the focus it had passes to
    // the one that takes its place.
    const Control shown = backupFound ? Control::cmdRestore : Control::cmdBackup;
    view_.SetVisible(backupFound ? Control::cmdBackup : Control::cmdRestore, 0, false);
    view_.SetVisible(shown, 0, backupFound || preferenceFileFound);
}

void Form1::ShowOutOfMemory() noexcept {
    // What the given-up work held is free again by now; should even the box
    // not get its memory, the window goes on without it.
    try {
        ShowMessage({kOutOfMemoryText, MessageIcon::Warning, MessageButtons::Ok, version::kTitle});
    } catch (const std::bad_alloc&) {
    }
}

MessageAnswer Form1::ShowMessage(Message message) {
    if (message.title.empty()) message.title = version::kTitle;
    return view_.ShowMessageBox(message);
}

std::string ProfileText(const LocatedProfile& profile, bool located, const Failure& why, const Failure& refused) {
    if (!located) {
        // The locator's reason says "no Didezuv profile was found: ..."; a
        // bad entry names profiles.ini and what is wrong.
        if (why.kind == FailureKind::kNoProfile && !why.reason.empty()) {
            std::string text = EscapeControlBytes(why.reason);
            if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
            return text;
        }
        Failure alone = why;
        alone.action.clear();
        return "No Didezuv profile: " + alone.Describe();
    }
    const std::string name = profile.name.empty() ? "[" + profile.section + "]" : profile.name;
    std::string text = "Didezuv profile: " + EscapeControlBytes(name) + " (" + std::string(ChoiceWords(profile.why)) +
                       ")\n" + EscapeControlBytes(profile.folder);
    if (refused) text += "\n" + EscapeControlBytes(refused.reason);
    return text;
}

std::string FailureText(const std::string& heading, const Failure& failure) {
    // What failed, the path and the system's reason, each on its own line.
    std::string text = heading;
    for (const std::string* piece : {&failure.action, &failure.path, &failure.reason}) {
        if (piece->empty()) continue;
        text += (piece == &failure.action ? "\n\n" : "\n");
        text += EscapeControlBytes(*piece);
    }
    return text;
}

std::string UnreadChoicesText(const Failure& failure) {
    return "The saved choices could not be read from the preference file.\n\n" + EscapeControlBytes(failure.path) +
           "\n" + EscapeControlBytes(failure.reason) +
           "\n\nThe window shows the first-start choices instead. Optimize would write over the file.";
}

std::string OverwriteUnreadQuestion(const Failure& failure) {
    return "The saved choices in this preference file could not be read:\n\n" + EscapeControlBytes(failure.path) +
           "\n" + EscapeControlBytes(failure.reason) +
           "\n\nOptimize replaces the file with the choices shown. Do you want to write over it?";
}

std::string OwnFileKeptText(const std::string& backupPath) {
    // One sentence over three lines, no blank line between them.
    return "Your own user.js, which Didezuv Zephrix did not write, was kept as\n" + EscapeControlBytes(backupPath) +
           "\nso that Restore can put it back.";
}

std::string PrefsJsFailureText(const Failure& failure) {
    return FailureText("user.js was written, but Didezuv's prefs.js could not be cleaned up: Didezuv may keep our "
                       "old values for the preferences the new user.js no longer gives.",
                       failure);
}

void Form1::ShowFailure(const std::string& heading, const Failure& failure) {
    ShowMessage({FailureText(heading, failure), MessageIcon::Warning, MessageButtons::Ok, version::kTitle});
}

}  // namespace zephrix::ui
