#pragma once

// Form1: the behaviour of the program's one window, without any toolkit.
//
// Form1 holds the window's four fields and runs every handler of the window.
// It reaches its controls only through FormView, which a toolkit's view
// implements (the Qt 6 view in ui/qt/, the Win32 view in ui/win32/). Each
// view owns its Form1, builds the controls and, for each event of the wiring
// table below, calls the matching handler of Form1 with the index of the
// element that raised it.
//
//   Control                 Event                    Form1 handler
//   (window created)        Initialize               Initialize()
//   (before first shown)    Load                     Load()
//   (first shown)           Shown                    Shown()
//   cmdSpeedUp(0..2)        Click                    cmdSpeedUp_Click(i)
//   optSpeedUp(0..2)        Click                    optSpeedUp_Click(i)
//   chkMiscTweak(0..5)      Click                    chkMiscTweak_Click(i)
//   optMiscTweak(0..1)      Click                    optMiscTweak_Click(i)
//   sldMiscTweak            Change, Click, Scroll    sldMiscTweak_Change()
//   TabStrip1               Click                    TabStrip1_Click()
//   cmdOptimized            Click                    cmdOptimized_Click()
//   cmdAbout                Click                    cmdAbout_Click()
//   cmdBackup               Click                    cmdBackup_Click()
//   cmdRestore              Click                    cmdRestore_Click()
//
// The rule for changes made from code (the one rule every view follows):
//   A view raises these handlers ONLY for what the user does. When Form1
//   changes a control through FormView (SetCheckState, SelectOption,
//   SetSliderValue, ...), the view must NOT call back into Form1; Form1 runs
//   the matching handler itself right after the change. A view whose toolkit
//   notifies on changes from code blocks those notifications while it carries
//   out a Set call (Qt: QSignalBlocker). So every handler runs exactly once
//   per change, and no notification can loop.
//   Selecting an option button from code clears the other buttons of its
//   group, also without any notification.
//
// The handlers may run nested: the preference file's readers and writers let
// the view process its pending messages once (FormView::ProcessPendingMessages,
// installed as the core's hook while a Form1 lives), so a click that waits
// there runs its whole handler before the outer one goes on. No handler keeps
// state across that call other than its own locals.

#include <cstdint>
#include <new>
#include <string>

#include "optimizer/message_box.h"
#include "optimizer/saved_choices.h"
#include "optimizer/tweak_selection.h"
#include "platform/failure.h"

namespace zephrix {
struct LocatedProfile;
struct ProfileChange;
}

namespace zephrix::ui {

// The window's controls, by the names the rest of the program uses. Control
// arrays take an index: cmdSpeedUp and optSpeedUp 0..2 (the SpeedMode),
// chkMiscTweak 0..5, optMiscTweak 0..1, picMenu 0..1; other controls index 0.
enum class Control {
    Form1,
    cmdAbout,
    cmdBackup,
    cmdRestore,
    cmdOptimized,
    picMenu,
    cmdSpeedUp,
    optSpeedUp,
    fraSpeedUp,
    Label1,        // the speed page's warning: close Didezuv first, then Optimize
    chkMiscTweak,
    optMiscTweak,
    sldMiscTweak,
    fraMiscTweak,
    Label2,        // the menu delay the slider is set to ("250 ms")
    Label3,        // "Fast", at the slider's left end
    Label4,        // "Slow", at the slider's right end
    Label5,        // the tweaks page's reminder to press Optimize
    TabStrip1,
    Image2,        // a speed gauge on the banner
    Image1,        // a second gauge with a soft halo, partly behind Image2
    imgDidezuv,
};

// The two option buttons optMiscTweak: how menus open.
inline constexpr int kClickOnlyOption = 0;
inline constexpr int kAutomaticOption = 1;
inline constexpr int kMenuOpeningCount = 2;

// True for the control arrays, whose names carry the index.
bool IsControlArray(Control control);
// "cmdAbout", or "chkMiscTweak(3)" for an element of a control array.
std::string ControlName(Control control, int index = 0);

// What Form1 needs of its window's toolkit. Set calls never raise a handler
// (see the rule above).
class FormView {
public:
    virtual ~FormView() = default;

    // Check boxes: 0 unchecked, 1 checked, 2 grayed.
    virtual CheckState GetCheckState(Control control, int index) = 0;
    virtual void SetCheckState(Control control, int index, CheckState state) = 0;

    // Option buttons: selecting one clears the others of its group.
    virtual void SelectOption(Control control, int index) = 0;

    // The slider. A value outside its range is clamped by the slider.
    virtual std::int32_t GetSliderValue(Control control) = 0;
    virtual void SetSliderValue(Control control, std::int32_t value) = 0;

    virtual void SetEnabled(Control control, int index, bool enabled) = 0;

    // Whether the control itself is set visible (not whether its container is).
    virtual void SetVisible(Control control, int index, bool visible) = 0;

    // A label's caption.
    virtual void SetCaption(Control control, int index, const std::string& caption) = 0;

    // The tab strip's selected tab, counted from 1.
    virtual int SelectedTab(Control control) = 0;

    // A modal message box (see optimizer/message_box.h); the title is never
    // empty here. A box with only OK answers Ok however it is closed; a Yes/No
    // box has Yes as its default button and answers No when closed otherwise.
    virtual MessageAnswer ShowMessageBox(const Message& message) = 0;

    // Hands a web address to the desktop's default browser. Failures are
    // not reported.
    virtual void OpenWebAddress(const std::string& address) = 0;

    // Lets the window handle the events that are waiting, once.
    virtual void ProcessPendingMessages() = 0;

    // Which Didezuv profile the window works on (ProfileText): shown where
    // it stays out of the way of the layout and read by screen readers.
    virtual void SetProfileText(const std::string& text) = 0;
};

// The four fields of the window. Until Load runs the texts are empty and the
// speed mode is Fast.
struct FormFields {
    std::string preferenceFilePath;
    SpeedMode currentSpeedMode = kFast;
    std::string tweakValuesText;
    std::string menuDelayText;
};

// The About box's text: "Didezuv Zephrix v1.1.2", an empty line, the credit
// line and the closing line.
std::string AboutText();
// The warning shown when Optimize, backup or restore fails: our heading, an
// empty line, then what failed, the path and the reason, one a line.
std::string FailureText(const std::string& heading, const Failure& failure);

// The warning after start when the saved choices could not be read, and the
// question before Optimize writes over that file.
std::string UnreadChoicesText(const Failure& failure);
std::string OverwriteUnreadQuestion(const Failure& failure);

// The information box when Optimize kept a user.js of the user's own as
// user.def, and the warning when prefs.js could not be cleaned up.
std::string OwnFileKeptText(const std::string& backupPath);
std::string PrefsJsFailureText(const Failure& failure);

// Which profile the window works on, for the view: "Didezuv profile: NAME
// (why)" and its folder on the next line; with `refused`, the refusal on a
// third; without a profile (`located` false), why there is none.
std::string ProfileText(const LocatedProfile& profile, bool located, const Failure& why, const Failure& refused);

inline constexpr const char* kAboutTitle = "About";

// The message box of a handler whose work could not get the memory it needs.
inline constexpr const char* kOutOfMemoryText =
    "There was not enough memory to finish this. Nothing was left half-written: each file holds its old bytes "
    "or its new ones.";

class Form1 {
public:
    // Installs the core's pending-messages hook to call view.ProcessPendingMessages();
    // the destructor removes it. One Form1 lives at a time: the hook is the
    // newest form's, and any form's end removes it.
    explicit Form1(FormView& view);
    ~Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    const FormFields& Fields() const { return fields_; }

    // Start-up: Initialize when the window object is created, Load before
    // the window is first shown. Initialize writes the visual-style manifest
    // beside the executable on Windows only.
    void Initialize();
    void Load();
    // Once the window is on the screen: warns when Load found a preference
    // file whose saved choices it could not read (the window then shows its
    // first-start choices), naming the file and the reason; or, run by the
    // superuser on a profile of another user, shows that refusal in one line.
    void Shown();

    // The event handlers of the wiring table.
    void cmdSpeedUp_Click(int index);
    void optSpeedUp_Click(int index);
    void chkMiscTweak_Click(int index);
    void optMiscTweak_Click(int index);
    void sldMiscTweak_Change();
    void TabStrip1_Click();
    void cmdOptimized_Click();
    void cmdAbout_Click();
    void cmdBackup_Click();
    void cmdRestore_Click();

    // How a view calls Load, Shown and the handlers above: the work of one
    // that cannot get the memory it needs is given up with a message box
    // (kOutOfMemoryText), and the window goes on. Each file is whole then:
    // a write puts its new file in place in one step.
    template <typename Handler>
    void RunHandler(Handler&& handler) noexcept {
        try {
            handler();
        } catch (const std::bad_alloc&) {
            ShowOutOfMemory();
        }
    }

private:
    void ShowOutOfMemory() noexcept;
    void SelectSpeedMode(int index);
    void UpdateTweakValuesText();
    void SwitchMenuOpening(int index);
    void UpdateMenuDelay();
    void SetDelayControlsEnabled(bool enabled);
    // Sets every control to the choices, each change followed by its handler.
    void ApplyChoices(const Choices& choices);
    void ShowBackupOrRestoreButton();
    void ShowFirstPageOnly();
    MessageAnswer ShowMessage(Message message);
    // The warning while Didezuv runs with the profile: true for Retry.
    bool AskToCloseDidezuv();
    void ShowPrefsJsFailure(const ProfileChange& change);
    void ShowFailure(const std::string& heading, const Failure& failure);

    FormView& view_;
    FormFields fields_;
    // Why Load could not read the saved choices of a preference file that is
    // there; empty when it could (or there was no file). Optimize asks before
    // it writes over such a file.
    Failure unreadChoices_;
    // Run by the superuser on a profile of another user: why it is refused.
    // Load then reads nothing there, Shown says so, and the preference file
    // path stays empty, so that backup and restore touch nothing.
    Failure refusedProfile_;
};

}  // namespace zephrix::ui
