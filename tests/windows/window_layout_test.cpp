// The Win32 window built in this process (not shown): every caption measured
// with the font its control really uses, the names that screen readers read
// from the window texts, and which controls are Tab stops.

#include "ui/win32/win32_form_view.h"

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/form1_layout.h"

namespace zephrix {
namespace {

using ui::Control;
using ui::ControlKind;
using ui::ControlLayout;
using ui::win32::Win32FormView;

TEST(CommonControlsTest, InitialisingRegistersTheTabAndTrackbarClasses) {
    Win32FormView::ReadyCommonControls();
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    const HMODULE library = ::GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(library, nullptr) << "comctl32 is loaded by name";
    EXPECT_TRUE(::GetClassInfoExW(library, L"SysTabControl32", &info));
    EXPECT_TRUE(::GetClassInfoExW(library, L"msctls_trackbar32", &info));
}

// The window as Create builds it, common controls included.
class Win32Window : public ::testing::Test {
protected:
    void SetUp() override {
        view_ = std::make_unique<Win32FormView>(::GetModuleHandleW(nullptr));
        ASSERT_TRUE(view_->Create());
    }
    HWND Of(const ControlLayout& row) const { return view_->ControlWindow(row.control, row.index); }

    std::unique_ptr<Win32FormView> view_;
};

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The size `text` takes in `control`'s own font, wrapped at `width` pixels
// when `wrap`, else on one line.
SIZE Measure(HWND control, const std::wstring& text, int width, bool wrap) {
    const HDC dc = ::GetDC(control);
    auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    if (font == nullptr) font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    const HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    if (wrap) {
        RECT area{0, 0, width, 0};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                    DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        size = {area.right - area.left, area.bottom - area.top};
    } else {
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return size;
}

// The room a control leaves its caption, by kind.
struct Room {
    int width;
    int height;
    bool wrap;
};

Room RoomFor(HWND control, ControlKind kind) {
    RECT client{};
    ::GetClientRect(control, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    switch (kind) {
        case ControlKind::Label: return {width, height, true};
        case ControlKind::CheckBox:
        case ControlKind::OptionButton: {
            // The box or circle, then a gap of half a digit's width.
            const int gap = Measure(control, L"0", 0, false).cx / 2;
            return {width - ::GetSystemMetrics(SM_CXMENUCHECK) - gap, height, true};
        }
        case ControlKind::CommandButton: return {width - 2 * ::GetSystemMetrics(SM_CXEDGE) - 2, height - 4, true};
        case ControlKind::Frame: return {width - 16, height, false};
        default: return {width, height, false};
    }
}

void ExpectFits(HWND control, ControlKind kind, const std::wstring& caption, const std::string& name) {
    const Room room = RoomFor(control, kind);
    const SIZE size = Measure(control, caption, room.width, room.wrap);
    EXPECT_LE(size.cx, room.width) << name << ": \"" << ui::win32::Utf8(caption) << "\"";
    if (room.wrap) {
        EXPECT_LE(size.cy, room.height) << name << ": \"" << ui::win32::Utf8(caption) << "\"";
    }
}

TEST_F(Win32Window, EveryCaptionFitsItsControlInItsFont) {
    for (const ControlLayout& row : ui::Form1Layout()) {
        if (row.caption.empty()) continue;
        const HWND control = Of(row);
        ASSERT_NE(control, nullptr) << ui::ControlName(row.control, row.index);
        ExpectFits(control, row.kind, TextOf(control), ui::ControlName(row.control, row.index));
    }
    // Label2 shows every delay the slider can take.
    const HWND label2 = view_->ControlWindow(Control::Label2);
    for (int delay = ui::kDelaySlider.minimum; delay <= ui::kDelaySlider.maximum; ++delay) {
        const std::wstring caption = std::to_wstring(delay) + L" ms";
        const Room room = RoomFor(label2, ControlKind::Label);
        const SIZE size = Measure(label2, caption, room.width, true);
        ASSERT_TRUE(size.cx <= room.width && size.cy <= room.height) << ui::win32::Utf8(caption);
    }
    // The two tabs lie side by side within the strip.
    const HWND tabs = view_->ControlWindow(Control::TabStrip1);
    RECT last{};
    ASSERT_TRUE(::SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&last)));
    RECT strip{};
    ::GetClientRect(tabs, &strip);
    EXPECT_LE(last.right, strip.right);
    EXPECT_EQ(::SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);
}

// Screen readers read a control's window text: the picture buttons and the
// slider carry their names there.
TEST_F(Win32Window, ControlsWithoutACaptionCarryTheirNamesAsWindowText) {
    struct Named {
        Control control;
        int index;
        const wchar_t* name;
    };
    for (const Named named : {Named{Control::cmdSpeedUp, 0, L"Fast"}, Named{Control::cmdSpeedUp, 1, L"Medium"},
                              Named{Control::cmdSpeedUp, 2, L"Slow"}, Named{Control::sldMiscTweak, 0, L"Menu speed"},
                              Named{Control::cmdAbout, 0, L"?"}}) {
        EXPECT_EQ(TextOf(view_->ControlWindow(named.control, named.index)), named.name)
            << ui::ControlName(named.control, named.index);
    }
}

// Of each option group only the selected button is a Tab stop, also after a
// selection made from code; every other control that takes the focus is one.
TEST_F(Win32Window, TabStopsFollowTheSelection) {
    const auto tabStop = [this](Control control, int index) {
        return (::GetWindowLongW(view_->ControlWindow(control, index), GWL_STYLE) & WS_TABSTOP) != 0;
    };
    for (const ControlLayout& row : ui::Form1Layout()) {
        const std::string name = ui::ControlName(row.control, row.index);
        switch (row.kind) {
            case ControlKind::OptionButton: EXPECT_EQ(tabStop(row.control, row.index), row.selected) << name; break;
            case ControlKind::CommandButton:
            case ControlKind::GraphicalButton:
            case ControlKind::CheckBox:
            case ControlKind::TabStrip:
            case ControlKind::Slider: EXPECT_TRUE(tabStop(row.control, row.index)) << name; break;
            case ControlKind::Image: break;
            default: EXPECT_FALSE(tabStop(row.control, row.index)) << name; break;
        }
    }
    view_->SelectOption(Control::optSpeedUp, 1);
    view_->SelectOption(Control::optMiscTweak, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tabStop(Control::optSpeedUp, i), i == 1) << i;
    EXPECT_FALSE(tabStop(Control::optMiscTweak, 0));
    EXPECT_TRUE(tabStop(Control::optMiscTweak, 1));
}

// The name an accessibility client (a screen reader) reads for a window.
std::wstring AccessibleNameOf(HWND window) {
    IAccessible* accessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&accessible)))) {
        return L"(no accessible object)";
    }
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring text;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name != nullptr) text = name;
    ::SysFreeString(name);
    accessible->Release();
    return text;
}

// The "?" button shows "?", and tells a screen reader what it does.
TEST_F(Win32Window, TheAboutButtonTellsScreenReadersWhatItDoes) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const HWND about = view_->ControlWindow(Control::cmdAbout, 0);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(TextOf(about), L"?");
    const std::wstring name = AccessibleNameOf(about);
    // The system's annotation service, tried on a button of this test's own:
    // Wine's accessibility layer has none to offer.
    const HWND probe = ::CreateWindowExW(0, L"BUTTON", L"x", WS_CHILD, 0, 0, 10, 10, ::GetParent(about), nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr);
    IAccPropServices* services = nullptr;
    bool annotates = false;
    if (SUCCEEDED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                     reinterpret_cast<void**>(&services)))) {
        annotates = SUCCEEDED(services->SetHwndPropStr(probe, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                                       PROPID_ACC_NAME, L"probe")) &&
                    AccessibleNameOf(probe) == L"probe";
        services->ClearHwndProps(probe, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &PROPID_ACC_NAME, 1);
        services->Release();
    }
    ::DestroyWindow(probe);
    ::CoUninitialize();
    if (!annotates) GTEST_SKIP() << "this system offers no accessibility annotation";
    EXPECT_EQ(name, L"About Didezuv Zephrix");
}

}  // namespace
}  // namespace zephrix
