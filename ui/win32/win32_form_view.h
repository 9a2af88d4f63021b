#pragma once

// The Win32 view of Form1: the window and its native controls, created in
// code from the shared layout table, with the tab control and the trackbar
// of the common controls. The window scales itself to the dots per inch of
// its monitor (15 twips a pixel at 96 dots per inch, 7.5 at 192): places,
// fonts and pictures, again whenever it moves to a monitor of another density.

#include <windows.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/wide_text.h"
#include "ui/form1.h"
#include "ui/form1_layout.h"

namespace zephrix::ui::win32 {

class Win32FormView final : public FormView {
public:
    // The view owns its Form1, whose handlers the controls' events run.
    explicit Win32FormView(HINSTANCE instance);
    ~Win32FormView() override;
    Win32FormView(const Win32FormView&) = delete;
    Win32FormView& operator=(const Win32FormView&) = delete;

    Form1& Form() { return *form_; }

    // The program's start: Form1's Initialize, the window built (Create),
    // Form1's Load, then the window shown (ShowCentred). False when the
    // window could not be built.
    bool Start(int showCommand);
    // Builds the window and every control, not yet shown. False when the
    // system refused to create one of them.
    bool Create();
    // Registers the common controls' classes (the tab control, the trackbar)
    // for this process; Create does it first. Comctl32 is looked up by name
    // at run time: a system without it draws plain controls.
    static void ReadyCommonControls();
    // The dots per inch the window is laid out for.
    int Dpi() const { return dpi_; }
    // A length of the layout (twips) in pixels at the window's density.
    int Scaled(int twips) const;
    // Where a control lies in its parent window, in pixels at the window's
    // density (the labels inside the frame lie on the page).
    RECT PlaceOf(const ControlLayout& row) const;
    // The picture drawn for an image or a picture button at the window's
    // density (a bitmap for the banner and the cars, an icon for the images).
    HBITMAP PictureBitmap(Picture picture) const;
    HICON PictureIcon(Picture picture) const;
    // Shows the window centred on the screen's work area, the first tab
    // selected and the first control of the tab order focused.
    void ShowCentred(int showCommand);
    // The message loop, until the window is closed. Returns the exit code.
    int Run();

    HWND Window() const { return window_; }
    // The native window of a control; null for an unknown one.
    HWND ControlWindow(Control control, int index = 0) const { return Find(control, index); }

    // FormView
    CheckState GetCheckState(Control control, int index) override;
    void SetCheckState(Control control, int index, CheckState state) override;
    void SelectOption(Control control, int index) override;
    std::int32_t GetSliderValue(Control control) override;
    void SetSliderValue(Control control, std::int32_t value) override;
    void SetEnabled(Control control, int index, bool enabled) override;
    void SetVisible(Control control, int index, bool visible) override;
    void SetCaption(Control control, int index, const std::string& caption) override;
    int SelectedTab(Control control) override;
    MessageAnswer ShowMessageBox(const Message& message) override;
    void OpenWebAddress(const std::string& address) override;
    void ProcessPendingMessages() override;
    // The window's accessible description, and the tooltip of the banner.
    void SetProfileText(const std::string& text) override;

    // The tooltip window that shows the profile over the banner; null when
    // the system gave none.
    HWND ProfileTip() const { return profileTip_; }
    // Where the banner lies in the client area, at the window's density.
    RECT BannerArea() const;

private:
    struct BuiltControl {
        HWND window = nullptr;
        const ControlLayout* layout = nullptr;
    };

    static LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT HandleFormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Messages that the pages pass on to the form: notifications and colours.
    bool HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void HandleCommand(int id, int code);
    void DrawGraphicalButton(const DRAWITEMSTRUCT& item);
    void PaintBackground(HDC dc);
    void PaintImages(HDC dc);

    // The steps of Create, in order.
    void RegisterWindowClasses();
    bool CreateFormWindow();
    bool CreateControls();
    void FillTabStrip();
    void SetUpSlider();
    void NameForScreenReaders();
    void CreateProfileTip();
    void PlaceProfileTip();

    bool CreateControl(const ControlLayout& row, HWND parent);
    // The fonts and pictures for dpi_; the old ones are deleted once no
    // control uses them (LayOut hands the new ones out).
    void MakeFontsAndPictures();
    void MakePictures();
    HFONT MakeLabelFont() const;
    // Sizes the window and places every control for dpi_, with its font.
    void LayOut();
    void PadTabs();
    void FitDelayLabelFont();
    // The window has moved to a monitor of `dpi` dots per inch; the system
    // suggests the window's new rectangle.
    void ChangeDpi(int dpi, const RECT& suggested);
    HWND Find(Control control, int index) const;
    const BuiltControl* FindById(int id) const;

    // Keyboard: the Tab key follows the layout's tab order, arrows move
    // within an option group, Enter presses a focused button, Ctrl+Tab and
    // Ctrl+Page Down (with Shift, Ctrl+Page Up) switch the tab pages.
    bool HandleKey(const MSG& message);
    void MoveFocus(bool backwards);
    // The first Tab stop after `tabOrder` that can take the focus.
    void MoveFocusAfter(int tabOrder);
    void SwitchPage(bool backwards);
    // A control that had the focus was hidden: the control that takes its
    // place gets it when it shows, else the next Tab stop.
    void SettleFocus();
    // A Tab stop that can take the focus right now (shown and enabled).
    bool IsFocusableStop(const BuiltControl& made) const;
    void Dispatch(MSG& message);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND lastFocus_ = nullptr;
    std::unique_ptr<Form1> form_;
    std::map<std::pair<Control, int>, BuiltControl> controls_;
    std::map<int, std::pair<Control, int>> byId_;
    int dpi_ = 96;
    HFONT dialogFont_ = nullptr;  // the dialog font at dpi_
    HFONT labelFont_ = nullptr;   // Label1's and Label5's
    HFONT delayFont_ = nullptr;   // Label2's, where the dialog font is too wide
    std::vector<HGDIOBJ> retired_;  // fonts no control uses once LayOut has run
    HBRUSH faceBrush_ = nullptr;
    std::array<HANDLE, kPictureCount> pictures_{};  // by Picture, at dpi_: bitmaps and icons
    HWND profileTip_ = nullptr;     // owned by the window
    std::wstring profileText_;      // its lines end with CR LF
    HICON bigIcon_ = nullptr;  // the window's own icon at its density, two sizes
    HICON smallIcon_ = nullptr;
    // The place of a control that lost the focus by being hidden, until the
    // control that takes its place shows (or the next Tab stop gets it).
    const ControlLayout* focusLeft_ = nullptr;
};

// Text conversions between the core's UTF-8 and the system's wide text.
using platform::Utf8;
using platform::Wide;

}  // namespace zephrix::ui::win32
