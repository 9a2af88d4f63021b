#pragma once

// The Win32 view of Form1: the window and its native controls, created in
// code from the shared layout table (twips / 15 = pixels at 96 dots per
// inch), with the tab control and the trackbar of the common controls.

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
    bool IsOptionSelected(Control control, int index) override;
    void SelectOption(Control control, int index) override;
    std::int32_t GetSliderValue(Control control) override;
    void SetSliderValue(Control control, std::int32_t value) override;
    bool IsEnabled(Control control, int index) override;
    void SetEnabled(Control control, int index, bool enabled) override;
    bool IsVisible(Control control, int index) override;
    void SetVisible(Control control, int index, bool visible) override;
    std::string GetCaption(Control control, int index) override;
    void SetCaption(Control control, int index, const std::string& caption) override;
    int SelectedTab(Control control) override;
    MessageAnswer ShowMessageBox(const Message& message) override;
    void OpenWebAddress(const std::string& address) override;
    void ProcessPendingMessages() override;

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
    void LoadPictures();
    void RegisterWindowClasses();
    bool CreateFormWindow();
    bool CreateControls();
    void FillTabStrip();
    void SetUpSlider();
    void NameForScreenReaders();

    bool CreateControl(const ControlLayout& row, HWND parent, int left, int top);
    void FitDelayLabelFont();
    HWND Find(Control control, int index) const;
    const BuiltControl* FindById(int id) const;
    HBITMAP PictureBitmap(Picture picture) const;
    HICON PictureIcon(Picture picture) const;

    // Keyboard: the Tab key follows the layout's tab order, arrows move
    // within an option group, Enter presses a focused button.
    bool HandleKey(const MSG& message);
    void MoveFocus(bool backwards);
    // A Tab stop that can take the focus right now (shown and enabled).
    bool IsFocusableStop(const BuiltControl& made) const;
    void Dispatch(MSG& message);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND lastFocus_ = nullptr;
    std::unique_ptr<Form1> form_;
    std::map<std::pair<Control, int>, BuiltControl> controls_;
    std::map<int, std::pair<Control, int>> byId_;
    HFONT dialogFont_ = nullptr;
    HFONT labelFont_ = nullptr;
    HFONT delayFont_ = nullptr;  // Label2's, where the dialog font is too wide
    HBRUSH faceBrush_ = nullptr;
    std::array<HANDLE, kPictureCount> pictures_{};  // by Picture: bitmaps and icons
    HICON bigIcon_ = nullptr;  // the window's own icon, two sizes
    HICON smallIcon_ = nullptr;
};

// Text conversions between the core's UTF-8 and the system's wide text.
using platform::Utf8;
using platform::Wide;

}  // namespace zephrix::ui::win32
