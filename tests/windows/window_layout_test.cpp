// The Win32 window built in this process (not shown): every caption measured
// with the font its control really uses, nothing drawn over anything else,
// the pictures at the window's density, the names that screen readers read
// from the window texts, and which controls are Tab stops. The same tests run
// again at 96, 120, 144 and 192 dots per inch, each in a process of its own
// started at that density, with the system's own controls and with those of
// the common controls' version 6 (which the program's manifest asks for).

#include "ui/win32/win32_form_view.h"

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"
#include "theme/xp_theme.h"
#include "ui/form1_layout.h"
#include "ui/win32/dpi.h"
#include "ui/win32/picture_scaling.h"

namespace zephrix {
namespace {

using ui::Control;
using ui::ControlKind;
using ui::ControlLayout;
using ui::win32::Win32FormView;

// Set by the tests that start this program at a density: the dots per inch
// the window must be laid out for, and whether the common controls of
// version 6 make the controls.
constexpr char kDensityVariable[] = "ZEPHRIX_TEST_WINDOW_DPI";
constexpr char kThemedVariable[] = "ZEPHRIX_TEST_WINDOW_THEMED";
// What a run at a density prints when this system did not start it there.
constexpr char kDensityNotTaken[] = "this system did not start the process at the density asked for";

std::optional<int> RequestedDensity() {
    const char* value = std::getenv(kDensityVariable);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::atoi(value);
}

bool Themed() {
    const char* value = std::getenv(kThemedVariable);
    return value != nullptr && std::string(value) == "1";
}

TEST(CommonControlsTest, InitialisingRegistersTheTabAndTrackbarClasses) {
    Win32FormView::ReadyCommonControls();
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    const HMODULE library = ::GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(library, nullptr) << "comctl32 is loaded by name";
    EXPECT_TRUE(::GetClassInfoExW(library, L"SysTabControl32", &info));
    EXPECT_TRUE(::GetClassInfoExW(library, L"msctls_trackbar32", &info));
}

// The common controls of version 6, as the program gets them from the
// manifest it writes beside itself, for the controls made while it lives.
class VersionSixControls {
public:
    VersionSixControls() {
        folder_ = test::fs::temp_directory_path() /
                  ("zephrix-actctx-" + std::to_string(::GetCurrentProcessId()) + "-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        test::fs::create_directories(folder_);
        const test::fs::path manifest = folder_ / "window.manifest";
        test::WriteBytes(manifest, ThemeManifestText() + "\r\n");
        ACTCTXW request{};
        request.cbSize = sizeof request;
        const std::wstring source = manifest.wstring();
        request.lpSource = source.c_str();
        context_ = ::CreateActCtxW(&request);
        if (context_ != INVALID_HANDLE_VALUE) active_ = ::ActivateActCtx(context_, &cookie_) != 0;
    }
    ~VersionSixControls() {
        if (active_) ::DeactivateActCtx(0, cookie_);
        if (context_ != INVALID_HANDLE_VALUE) ::ReleaseActCtx(context_);
        std::error_code ignored;
        test::fs::remove_all(folder_, ignored);
    }
    VersionSixControls(const VersionSixControls&) = delete;
    VersionSixControls& operator=(const VersionSixControls&) = delete;
    bool Active() const { return active_; }

private:
    test::fs::path folder_;
    HANDLE context_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
    bool active_ = false;
};

// The window as Create builds it, common controls included, at the density
// of this process.
class Win32Window : public ::testing::Test {
protected:
    void SetUp() override {
        if (Themed()) {
            controls_.emplace();
            ASSERT_TRUE(controls_->Active()) << "no activation context for the common controls' version 6";
        }
        view_ = std::make_unique<Win32FormView>(::GetModuleHandleW(nullptr));
        ASSERT_TRUE(view_->Create());
        if (Themed()) {
            // Only version 6 of the buttons answers for its ideal size.
            SIZE ideal{};
            ASSERT_TRUE(::SendMessageW(view_->ControlWindow(Control::cmdOptimized), BCM_GETIDEALSIZE, 0,
                                       reinterpret_cast<LPARAM>(&ideal)))
                << "the buttons are not those of the common controls' version 6";
        }
        if (const std::optional<int> density = RequestedDensity(); density && view_->Dpi() != *density) {
            GTEST_SKIP() << kDensityNotTaken << ": the window is at " << view_->Dpi() << " dots per inch, not "
                         << *density;
        }
    }
    void TearDown() override {
        view_.reset();
        controls_.reset();
    }
    HWND Of(const ControlLayout& row) const { return view_->ControlWindow(row.control, row.index); }
    int Dpi() const { return view_->Dpi(); }

    std::optional<VersionSixControls> controls_;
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

// The room a control leaves its caption, by kind, at the window's density.
struct Room {
    int indent;  // where the caption starts, from the control's left edge
    int width;
    int height;
    bool wrap;
};

Room RoomFor(HWND control, ControlKind kind, int dpi) {
    RECT client{};
    ::GetClientRect(control, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    switch (kind) {
        case ControlKind::Label: return {0, width, height, true};
        case ControlKind::CheckBox:
        case ControlKind::OptionButton: {
            // The box or circle, then a gap of half a digit's width.
            const int indent = ui::win32::SystemMetricForDpi(SM_CXMENUCHECK, dpi) + Measure(control, L"0", 0, false).cx / 2;
            return {indent, width - indent, height, true};
        }
        case ControlKind::CommandButton: {
            const int edge = ui::win32::SystemMetricForDpi(SM_CXEDGE, dpi) + ui::win32::ScaleForDpi(1, dpi);
            return {edge, width - 2 * edge, height - 2 * edge, true};
        }
        // The caption sits on the top border, after a short stretch of it.
        case ControlKind::Frame: {
            const int indent = ui::win32::ScaleForDpi(8, dpi);
            return {indent, width - 2 * indent, height, false};
        }
        default: return {0, width, height, false};
    }
}

void ExpectFits(HWND control, ControlKind kind, const std::wstring& caption, const std::string& name, int dpi) {
    const Room room = RoomFor(control, kind, dpi);
    const SIZE size = Measure(control, caption, room.width, room.wrap);
    EXPECT_LE(size.cx, room.width) << name << ": \"" << ui::win32::Utf8(caption) << "\" at " << dpi << " dpi";
    if (room.wrap) {
        EXPECT_LE(size.cy, room.height) << name << ": \"" << ui::win32::Utf8(caption) << "\" at " << dpi << " dpi";
    }
}

TEST_F(Win32Window, EveryCaptionFitsItsControlInItsFont) {
    for (const ControlLayout& row : ui::Form1Layout()) {
        if (row.caption.empty()) continue;
        const HWND control = Of(row);
        ASSERT_NE(control, nullptr) << ui::ControlName(row.control, row.index);
        ExpectFits(control, row.kind, TextOf(control), ui::ControlName(row.control, row.index), Dpi());
    }
    // Label2 shows every delay the slider can take.
    const HWND label2 = view_->ControlWindow(Control::Label2);
    for (int delay = ui::kDelaySlider.minimum; delay <= ui::kDelaySlider.maximum; ++delay) {
        const std::wstring caption = std::to_wstring(delay) + L" ms";
        const Room room = RoomFor(label2, ControlKind::Label, Dpi());
        const SIZE size = Measure(label2, caption, room.width, true);
        ASSERT_TRUE(size.cx <= room.width && size.cy <= room.height) << ui::win32::Utf8(caption) << " at " << Dpi();
    }
    // The two tabs lie side by side within the strip, on one row.
    const HWND tabs = view_->ControlWindow(Control::TabStrip1);
    RECT last{};
    ASSERT_TRUE(::SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&last)));
    RECT strip{};
    ::GetClientRect(tabs, &strip);
    EXPECT_LE(last.right, strip.right);
    EXPECT_EQ(::SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);
}

// A rectangle of a window in the form's client coordinates.
RECT InForm(HWND form, HWND window, RECT rect) {
    ::MapWindowPoints(window, form, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT WindowInForm(HWND form, HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return InForm(form, window, client);
}

std::string Describe(const RECT& rect) {
    return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" + std::to_string(rect.right) +
           "," + std::to_string(rect.bottom) + ")";
}

// What a control draws, as a rectangle of the form: its text where the text
// is the thing (labels, frame captions, check boxes and option buttons), its
// channel and the thumb's whole way for the slider, each tab for the tab
// strip, the control itself for the buttons.
struct Ink {
    std::string name;
    RECT rect;
    HWND control;  // the tabs of the strip lie side by side, touching
};

std::vector<Ink> InkOf(HWND form, HWND control, const ControlLayout& row, int dpi) {
    const std::string name = ui::ControlName(row.control, row.index);
    const RECT whole = WindowInForm(form, control);
    switch (row.kind) {
        case ControlKind::CommandButton:
        case ControlKind::GraphicalButton: return {{name, whole, control}};
        case ControlKind::Label:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::Frame: {
            const Room room = RoomFor(control, row.kind, dpi);
            const SIZE text = Measure(control, TextOf(control), room.width, room.wrap);
            RECT ink{whole.left + room.indent, whole.top, whole.left + room.indent + text.cx, whole.top + text.cy};
            if (row.rightAligned) ink = {whole.right - text.cx, whole.top, whole.right, whole.top + text.cy};
            if (row.kind == ControlKind::CheckBox || row.kind == ControlKind::OptionButton) {
                // The box, then the text, centred on the control's height.
                ink.left = whole.left;
                ink.top = whole.top + (whole.bottom - whole.top - text.cy) / 2;
                ink.bottom = ink.top + text.cy;
            }
            return {{name + " text", ink, control}};
        }
        case ControlKind::Slider: {
            RECT channel{};
            ::SendMessageW(control, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
            const LRESULT value = ::SendMessageW(control, TBM_GETPOS, 0, 0);
            RECT way = InForm(form, control, channel);
            for (const int position : {ui::kDelaySlider.minimum, ui::kDelaySlider.maximum}) {
                ::SendMessageW(control, TBM_SETPOS, TRUE, position);
                RECT thumb{};
                ::SendMessageW(control, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
                thumb = InForm(form, control, thumb);
                ::UnionRect(&way, &way, &thumb);
            }
            ::SendMessageW(control, TBM_SETPOS, TRUE, value);
            return {{name + " track and thumb", way, control}};
        }
        case ControlKind::TabStrip: {
            std::vector<Ink> inks;
            const auto count = static_cast<int>(::SendMessageW(control, TCM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                RECT tab{};
                ::SendMessageW(control, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
                // The selected tab is drawn a little larger than its place.
                ::InflateRect(&tab, ui::win32::ScaleForDpi(2, dpi), 0);
                tab.top -= ui::win32::ScaleForDpi(2, dpi);
                inks.push_back({name + " tab " + std::to_string(i + 1), InForm(form, control, tab), control});
            }
            return inks;
        }
        case ControlKind::Panel:
        case ControlKind::Image: return {};
    }
    return {};
}

// Apart by at least `gap` pixels, across or down.
bool Apart(const RECT& a, const RECT& b, int gap) {
    return a.right + gap <= b.left || b.right + gap <= a.left || a.bottom + gap <= b.top || b.bottom + gap <= a.top;
}

// On each page, with the window's own controls: nothing that one control
// draws lies on what another draws (the frames' captions included, the
// controls that the layout lays over a frame excepted from its border), and
// the slider's track and thumb keep clear of "Fast" and "Slow" beside them.
TEST_F(Win32Window, NothingOverlapsOnEitherPage) {
    const HWND form = view_->Window();
    for (int page = 0; page < 2; ++page) {
        std::vector<Ink> inks;
        for (const ControlLayout& row : ui::Form1Layout()) {
            const bool onPage = row.container == Control::picMenu ? row.containerIndex == page
                                : row.container == Control::fraMiscTweak ? page == 1
                                                                         : true;
            // Backup and Restore share one place; Backup has the longer caption.
            if (!onPage || row.control == Control::cmdRestore) continue;
            const HWND control = Of(row);
            if (row.kind == ControlKind::Image) continue;
            ASSERT_NE(control, nullptr) << ui::ControlName(row.control, row.index);
            for (const Ink& ink : InkOf(form, control, row, Dpi())) inks.push_back(ink);
        }
        for (std::size_t i = 0; i < inks.size(); ++i) {
            for (std::size_t j = i + 1; j < inks.size(); ++j) {
                if (inks[i].control == inks[j].control) continue;
                const bool besideTheTrack = (inks[i].name.rfind("Label3", 0) == 0 || inks[i].name.rfind("Label4", 0) == 0) &&
                                            inks[j].name.rfind("sldMiscTweak", 0) == 0;
                const bool besideTheTrackToo = (inks[j].name.rfind("Label3", 0) == 0 || inks[j].name.rfind("Label4", 0) == 0) &&
                                               inks[i].name.rfind("sldMiscTweak", 0) == 0;
                const int gap = besideTheTrack || besideTheTrackToo ? ui::win32::ScaleForDpi(4, Dpi()) : 1;
                EXPECT_TRUE(Apart(inks[i].rect, inks[j].rect, gap))
                    << "page " << page + 1 << " at " << Dpi() << " dpi: " << inks[i].name << " "
                    << Describe(inks[i].rect) << " and " << inks[j].name << " " << Describe(inks[j].rect)
                    << " less than " << gap << " px apart";
            }
        }
    }
    // The tabs stand above the pages, which cover the strip below them.
    const HWND tabs = view_->ControlWindow(Control::TabStrip1);
    const RECT page = WindowInForm(form, view_->ControlWindow(Control::picMenu, 0));
    for (int i = 0; i < 2; ++i) {
        RECT tab{};
        ::SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
        EXPECT_LE(InForm(form, tabs, tab).bottom, page.top) << "tab " << i + 1 << " at " << Dpi() << " dpi";
    }
}

// The window and every control take the layout's place at the density:
// 15 twips a pixel at 96 dots per inch, 7.5 at 192; neighbours that touch in
// the layout still touch.
void ExpectLaidOutAt(const Win32FormView& view, int dpi) {
    RECT client{};
    ::GetClientRect(view.Window(), &client);
    EXPECT_EQ(client.right, ::MulDiv(ui::kClientWidth, dpi, 1440)) << dpi;
    EXPECT_EQ(client.bottom, ::MulDiv(ui::kClientHeight, dpi, 1440)) << dpi;
    for (const ControlLayout& row : ui::Form1Layout()) {
        if (row.kind == ControlKind::Image) continue;
        int left = row.left;
        int top = row.top;
        if (row.container == Control::fraMiscTweak) {
            left += ui::FindLayout(Control::fraMiscTweak)->left;
            top += ui::FindLayout(Control::fraMiscTweak)->top;
        }
        const HWND control = view.ControlWindow(row.control, row.index);
        RECT place{};
        ::GetWindowRect(control, &place);
        ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&place), 2);
        const RECT expected{::MulDiv(left, dpi, 1440), ::MulDiv(top, dpi, 1440), ::MulDiv(left + row.width, dpi, 1440),
                            ::MulDiv(top + row.height, dpi, 1440)};
        EXPECT_TRUE(::EqualRect(&place, &expected))
            << ui::ControlName(row.control, row.index) << " at " << dpi << " dpi: " << Describe(place) << ", not "
            << Describe(expected);
    }
}

int FontHeight(HWND control) {
    LOGFONTW face{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof face, &face);
    return std::abs(face.lfHeight);
}

TEST_F(Win32Window, EveryControlTakesItsPlaceAtTheDensity) { ExpectLaidOutAt(*view_, Dpi()); }

// Moved to a monitor of another density, the window lays itself out anew
// there: places, fonts and pictures; back on the first monitor it is as it was.
TEST_F(Win32Window, MovingToAMonitorOfAnotherDensityLaysTheWindowOutAnew) {
    // From 96 to 192 dots per inch, or from a denser screen back to 96.
    const int first = Dpi();
    const int second = first == 96 ? 192 : 96;
    const HWND form = view_->Window();
    const HWND label1 = view_->ControlWindow(Control::Label1);
    const HWND optimize = view_->ControlWindow(Control::cmdOptimized);
    const int boldHeight = FontHeight(label1);
    const int dialogHeight = FontHeight(optimize);
    const auto banner = [this] {
        BITMAP info{};
        ::GetObjectW(view_->PictureBitmap(ui::Picture::Banner), sizeof info, &info);
        return SIZE{info.bmWidth, info.bmHeight};
    };
    const SIZE firstBanner = banner();
    EXPECT_EQ(firstBanner.cx, ::MulDiv(640, first, 96));

    const auto moveTo = [form](int dpi) {
        RECT suggested{40, 30, 40 + ::MulDiv(700, dpi, 96), 30 + ::MulDiv(420, dpi, 96)};
        ::SendMessageW(form, ui::win32::kDpiChangedMessage, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    };
    moveTo(second);
    EXPECT_EQ(view_->Dpi(), second);
    ExpectLaidOutAt(*view_, second);
    RECT frame{};
    ::GetWindowRect(form, &frame);
    EXPECT_EQ(frame.left, 40) << "the window goes where the system suggests";
    EXPECT_EQ(frame.top, 30);
    EXPECT_NEAR(FontHeight(label1), ::MulDiv(boldHeight, second, first), 1);
    EXPECT_NEAR(FontHeight(optimize), ::MulDiv(dialogHeight, second, first), 1);
    EXPECT_EQ(banner().cx, ::MulDiv(640, second, 96));
    EXPECT_EQ(banner().cy, ::MulDiv(101, second, 96));
    for (const ControlLayout& row : ui::Form1Layout()) {
        if (!row.caption.empty()) ExpectFits(Of(row), row.kind, TextOf(Of(row)), ui::ControlName(row.control, row.index), second);
    }

    moveTo(first);
    ExpectLaidOutAt(*view_, first);
    EXPECT_EQ(FontHeight(label1), boldHeight);
    EXPECT_EQ(FontHeight(optimize), dialogHeight);
    EXPECT_EQ(banner().cx, firstBanner.cx);
    EXPECT_EQ(banner().cy, firstBanner.cy);
}

// Every picture is there at the window's density: the banner spans the
// client area's width, the cars are their own size times the density, and
// each image's icon is its control's size.
TEST_F(Win32Window, EveryPictureIsMadeForTheDensity) {
    struct Expected {
        ui::Picture picture;
        int width;
        int height;
    };
    for (const Expected expected : {Expected{ui::Picture::Banner, 640, 101}, Expected{ui::Picture::Fast, 127, 62},
                                    Expected{ui::Picture::Medium, 126, 63}, Expected{ui::Picture::Slow, 125, 60}}) {
        const HBITMAP bitmap = view_->PictureBitmap(expected.picture);
        ASSERT_NE(bitmap, nullptr) << static_cast<int>(expected.picture);
        BITMAP info{};
        ::GetObjectW(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, ::MulDiv(expected.width, Dpi(), 96)) << static_cast<int>(expected.picture);
        EXPECT_EQ(info.bmHeight, ::MulDiv(expected.height, Dpi(), 96)) << static_cast<int>(expected.picture);
    }
    for (const ControlLayout& row : ui::Form1Layout()) {
        if (row.kind != ControlKind::Image) continue;
        const HICON icon = view_->PictureIcon(row.picture);
        ASSERT_NE(icon, nullptr) << ui::ControlName(row.control, row.index);
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(icon, &info));
        BITMAP colour{};
        ::GetObjectW(info.hbmColor, sizeof colour, &colour);
        const RECT place = view_->PlaceOf(row);
        EXPECT_EQ(colour.bmWidth, place.right - place.left) << ui::ControlName(row.control, row.index);
        EXPECT_EQ(colour.bmHeight, place.bottom - place.top) << ui::ControlName(row.control, row.index);
        if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
        if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
    }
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

// The description an accessibility client reads for a window; nullopt when
// the system's annotation service is missing (Wine's accessibility layer
// offers none), tried on a window of this test's own.
std::optional<std::wstring> AnnotatedDescriptionOf(HWND window) {
    const HWND probe = ::CreateWindowExW(0, L"STATIC", L"x", WS_CHILD, 0, 0, 10, 10, window, nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr);
    const auto description = [](HWND of) {
        std::wstring text = L"(no accessible object)";
        IAccessible* accessible = nullptr;
        if (FAILED(::AccessibleObjectFromWindow(of, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                reinterpret_cast<void**>(&accessible)))) {
            return text;
        }
        VARIANT self;
        ::VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR read = nullptr;
        text.clear();
        if (SUCCEEDED(accessible->get_accDescription(self, &read)) && read != nullptr) text = read;
        ::SysFreeString(read);
        accessible->Release();
        return text;
    };
    IAccPropServices* services = nullptr;
    bool annotates = false;
    if (SUCCEEDED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                     reinterpret_cast<void**>(&services)))) {
        annotates = SUCCEEDED(services->SetHwndPropStr(probe, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                                       PROPID_ACC_DESCRIPTION, L"probe")) &&
                    description(probe) == L"probe";
        services->Release();
    }
    ::DestroyWindow(probe);
    if (!annotates) return std::nullopt;
    return description(window);
}

// The window says which profile it works on without a control of its own:
// as the banner's tooltip, over the banner only.
TEST_F(Win32Window, TheBannerTellsWhichProfileTheWindowWorksOn) {
    test::AppdataTree tree;
    const test::fs::path userJs = tree.MakeProfile();
    view_->Form().Load();
    const std::wstring expected =
        L"Didezuv profile: default (marked Default=1)\r\n" + userJs.parent_path().wstring();

    const HWND tip = view_->ProfileTip();
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    std::wstring text(1024, L'\0');
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.lpszText = text.data();
    ASSERT_TRUE(::SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
    text.resize(std::wcslen(text.c_str()));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(tool.hwnd, view_->Window());
    // The whole banner, at the window's density: across the client area,
    // down to above the row of the tabs and buttons.
    RECT client{};
    ::GetClientRect(view_->Window(), &client);
    const RECT banner = view_->BannerArea();
    EXPECT_EQ(tool.rect.left, 0);
    EXPECT_EQ(tool.rect.top, 0);
    EXPECT_EQ(tool.rect.right, banner.right);
    EXPECT_EQ(tool.rect.bottom, banner.bottom);
    EXPECT_EQ(banner.right, client.right);
    const ControlLayout* about = ui::FindLayout(Control::cmdAbout);
    ASSERT_NE(about, nullptr);
    EXPECT_GT(banner.bottom, view_->Scaled(about->top) * 9 / 10);
    EXPECT_LE(banner.bottom, view_->Scaled(about->top));
}

// The same text is the window's description for a screen reader.
TEST_F(Win32Window, ScreenReadersReadWhichProfileTheWindowWorksOn) {
    test::AppdataTree tree;
    const test::fs::path userJs = tree.MakeProfile();
    view_->Form().Load();
    const std::wstring expected =
        L"Didezuv profile: default (marked Default=1)\r\n" + userJs.parent_path().wstring();
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const std::optional<std::wstring> described = AnnotatedDescriptionOf(view_->Window());
    ::CoUninitialize();
    if (!described) GTEST_SKIP() << "this system offers no accessibility annotation";
    EXPECT_EQ(*described, expected);
}

// The scaling of the pictures: each new pixel is the average of what it
// covers, and transparency is kept.
TEST(PictureScalingTest, ANewPixelIsTheAverageOfTheAreaItCovers) {
    using ui::win32::PixelPicture;
    // 4 by 2: a black and a white column pair, the right half transparent.
    PixelPicture picture{4, 2, {0xFF000000, 0xFFFFFFFF, 0x00000000, 0x00000000,
                                0xFF000000, 0xFFFFFFFF, 0x00000000, 0x00000000}};
    const PixelPicture half = ui::win32::Resample(picture, 2, 1);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.pixels[0], 0xFF808080u) << "black and white give grey";
    EXPECT_EQ(half.pixels[1], 0x00000000u) << "transparent stays transparent";
    // Three quarters of the size: the middle pixel covers two sources half each.
    const PixelPicture three = ui::win32::Resample(picture, 3, 2);
    ASSERT_EQ(three.pixels.size(), 6u);
    EXPECT_EQ(three.pixels[0] >> 24, 0xFFu);
    EXPECT_EQ(three.pixels[1] >> 24, 0x80u) << "half over the transparent part";
    EXPECT_EQ(three.pixels[2], 0x00000000u);
    // The same size is the same picture; nothing gives nothing.
    EXPECT_EQ(ui::win32::Resample(picture, 4, 2).pixels, picture.pixels);
    EXPECT_TRUE(ui::win32::Resample(picture, 0, 2).Empty());
    EXPECT_TRUE(ui::win32::Resample(PixelPicture{}, 3, 3).Empty());
}

// The program's pictures are all readable from its resources, the icons
// with their transparency (the corners of the round gauge are clear).
TEST(PictureScalingTest, TheProgramsPicturesAreReadable) {
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    for (const int id : {101, 102, 103, 104, 111, 112, 113, 114}) {
        const ui::win32::PixelPicture picture = ui::win32::ReadBitmapResource(module, id);
        EXPECT_FALSE(picture.Empty()) << "bitmap " << id;
        EXPECT_EQ(picture.pixels.front() >> 24, 0xFFu) << "bitmap " << id << " is opaque";
    }
    for (const auto& [id, size] : {std::pair{1, 48}, std::pair{2, 48}, std::pair{3, 48}, std::pair{4, 96},
                                   std::pair{5, 96}, std::pair{6, 96}}) {
        const ui::win32::PixelPicture picture = ui::win32::ReadIconResource(module, id, size);
        ASSERT_EQ(picture.width, size) << "icon " << id;
        EXPECT_EQ(picture.pixels.front() >> 24, 0u) << "icon " << id << ": the corner is transparent";
        const std::uint32_t middle =
            picture.pixels[static_cast<std::size_t>(size / 2) * static_cast<std::size_t>(size) + size / 2];
        EXPECT_EQ(middle >> 24, 0xFFu) << "icon " << id << ": the middle is opaque";
    }
}

// ---------------------------------------------------------------------------
// The tests above again, at each density, in a process of their own: Wine
// reads the density from the registry (HKCU\Control Panel\Desktop,
// LogPixels) when a process starts. The value is set for the run and then
// put back as it was.

class RegistryDensity {
public:
    explicit RegistryDensity(int dpi) {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                              nullptr, &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        DWORD size = sizeof saved_;
        DWORD type = 0;
        had_ = ::RegQueryValueExW(key_, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&saved_), &size) ==
                   ERROR_SUCCESS &&
               type == REG_DWORD;
        const DWORD value = static_cast<DWORD>(dpi);
        set_ = ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
               ERROR_SUCCESS;
    }
    ~RegistryDensity() {
        if (key_ == nullptr) return;
        if (had_) {
            ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&saved_), sizeof saved_);
        } else {
            ::RegDeleteValueW(key_, L"LogPixels");
        }
        ::RegCloseKey(key_);
    }
    RegistryDensity(const RegistryDensity&) = delete;
    RegistryDensity& operator=(const RegistryDensity&) = delete;
    bool Set() const { return set_; }

private:
    HKEY key_ = nullptr;
    DWORD saved_ = 0;
    bool had_ = false;
    bool set_ = false;
};

struct ChildRun {
    DWORD exitCode = 1;
    std::string output;
};

// Runs this test program with `arguments`, its output collected.
ChildRun RunThisProgram(const std::wstring& arguments) {
    ChildRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    const std::wstring program = test::RunningProgram().wstring();
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &process) != 0;
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        run.output = "could not start " + ui::win32::Utf8(program);
        return run;
    }
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
    ::CloseHandle(readEnd);
    ::WaitForSingleObject(process.hProcess, 120000);
    ::GetExitCodeProcess(process.hProcess, &run.exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return run;
}

struct Density {
    int dpi;
    bool themed;
};

class WindowAtEachDensity : public ::testing::TestWithParam<Density> {};

TEST_P(WindowAtEachDensity, CaptionsFitNothingOverlapsAndEveryPictureIsMade) {
    const Density density = GetParam();
    ChildRun run;
    {
        const RegistryDensity registry(density.dpi);
        ASSERT_TRUE(registry.Set()) << "the density could not be set in the registry";
        test::EnvironmentGuard asked(kDensityVariable);
        asked.Set(std::to_string(density.dpi));
        test::EnvironmentGuard themed(kThemedVariable);
        themed.Set(density.themed ? "1" : "0");
        // A process started now takes the density; the value goes back as
        // soon as it has.
        run = RunThisProgram(L"--gtest_filter=Win32Window.EveryCaption*:Win32Window.NothingOverlaps*:"
                             L"Win32Window.EveryControlTakesItsPlace*:Win32Window.EveryPicture*:"
                             L"Win32Window.MovingToAMonitor*");
    }
    if (run.output.find(kDensityNotTaken) != std::string::npos) {
        GTEST_SKIP() << "this system takes its density from the registry only at log-on";
    }
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 5 tests"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Densities, WindowAtEachDensity,
                         ::testing::Values(Density{96, false}, Density{120, false}, Density{144, false},
                                           Density{192, false}, Density{96, true}, Density{120, true},
                                           Density{144, true}, Density{192, true}),
                         [](const ::testing::TestParamInfo<Density>& info) {
                             return std::to_string(info.param.dpi) + "dpi" +
                                    (info.param.themed ? "_CommonControls6" : "_SystemControls");
                         });

}  // namespace
}  // namespace zephrix
