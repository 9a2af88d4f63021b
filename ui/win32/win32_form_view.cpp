#include "ui/win32/win32_form_view.h"

#include <commctrl.h>
#include <initguid.h>
#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/platform.h"
#include "ui/win32/control_ids.h"
#include "ui/win32/dpi.h"
#include "ui/win32/picture_scaling.h"
#include "ui/win32/resource_ids.h"
#include "zephrix_version.h"

namespace zephrix::ui::win32 {
namespace {

constexpr wchar_t kFormClass[] = L"ZephrixForm1";
constexpr wchar_t kPageClass[] = L"ZephrixPage";

// Posted to the window after a control that had the focus was hidden.
constexpr UINT kSettleFocusMessage = WM_APP + 1;

// The window's own frame: a fixed border with caption and system menu, no
// sizing border, no maximise or minimise box.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

// Where each picture lies in the program's resources (resources.rc): a
// bitmap (the banner and the cars, drawn unscaled at 96 dots per inch) or an
// icon (the images, each drawn at its control's size), at its own size and
// at double size for dense screens.
struct PictureResource {
    Picture picture;
    UINT type;  // IMAGE_BITMAP or IMAGE_ICON
    int id;
    int doubleSizeId;
};
constexpr PictureResource kPictureResources[] = {
    {Picture::Banner, IMAGE_BITMAP, ZEPHRIX_IDB_BANNER, ZEPHRIX_IDB_BANNER_2X},
    {Picture::Fast, IMAGE_BITMAP, ZEPHRIX_IDB_FAST, ZEPHRIX_IDB_FAST_2X},
    {Picture::Medium, IMAGE_BITMAP, ZEPHRIX_IDB_MEDIUM, ZEPHRIX_IDB_MEDIUM_2X},
    {Picture::Slow, IMAGE_BITMAP, ZEPHRIX_IDB_SLOW, ZEPHRIX_IDB_SLOW_2X},
    {Picture::Gauge, IMAGE_ICON, ZEPHRIX_IDI_GAUGE, ZEPHRIX_IDI_GAUGE_2X},
    {Picture::GaugeAlternate, IMAGE_ICON, ZEPHRIX_IDI_GAUGE_ALTERNATE, ZEPHRIX_IDI_GAUGE_ALTERNATE_2X},
    {Picture::DidezuvLogo, IMAGE_ICON, ZEPHRIX_IDI_DIDEZUV, ZEPHRIX_IDI_DIDEZUV_2X},
};
// The icons' own size; their double-size images are twice that.
constexpr int kPictureIconSize = 48;

UINT PictureType(Picture picture) {
    for (const PictureResource& resource : kPictureResources) {
        if (resource.picture == picture) return resource.type;
    }
    return 0;
}

bool IsButtonKind(ControlKind kind) {
    return kind == ControlKind::CommandButton || kind == ControlKind::GraphicalButton ||
           kind == ControlKind::OptionButton || kind == ControlKind::CheckBox || kind == ControlKind::Frame;
}

// Gives a control an accessible name (or description) of its own through
// the system's accessibility annotation, leaving its window text as it is:
// the "?" button shows "?" but tells a screen reader what it does. Without
// the service (an old system) the control keeps its window text as its name.
void AnnotateAccessible(HWND control, const MSAAPROPID& property, const std::wstring& text) {
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccPropServices* services = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                     reinterpret_cast<void**>(&services)))) {
        services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property, text.c_str());
        services->Release();
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
}

// The one tool of the profile's tooltip: the form's banner. The size of the
// common controls' version 5 structure, which version 6 takes as well.
constexpr UINT_PTR kProfileToolId = 1;
TOOLINFOW ProfileTool(HWND window) {
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = kProfileToolId;
    return tool;
}

// Whether a font is drawn from a bitmap of fixed sizes (neither TrueType nor
// vector): such a font cannot follow the density.
bool IsRasterFont(HFONT font) {
    const HDC screen = ::GetDC(nullptr);
    const HGDIOBJ old = ::SelectObject(screen, font);
    TEXTMETRICW metrics{};
    const bool measured = ::GetTextMetricsW(screen, &metrics) != 0;
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    return measured && (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) == 0;
}

}  // namespace

Win32FormView::Win32FormView(HINSTANCE instance) : instance_(instance), form_(std::make_unique<Form1>(*this)) {}

Win32FormView::~Win32FormView() {
    if (window_ != nullptr) ::DestroyWindow(window_);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(dialogFont_), static_cast<HGDIOBJ>(labelFont_),
                           static_cast<HGDIOBJ>(delayFont_), static_cast<HGDIOBJ>(faceBrush_)}) {
        if (object != nullptr) ::DeleteObject(object);
    }
    for (HGDIOBJ object : retired_) ::DeleteObject(object);
    for (const PictureResource& resource : kPictureResources) {
        const HANDLE picture = pictures_[static_cast<std::size_t>(resource.picture)];
        if (picture == nullptr) continue;
        if (resource.type == IMAGE_ICON) {
            ::DestroyIcon(static_cast<HICON>(picture));
        } else {
            ::DeleteObject(picture);
        }
    }
    for (HICON icon : {bigIcon_, smallIcon_}) {
        if (icon != nullptr) ::DestroyIcon(icon);
    }
}

bool Win32FormView::Start(int showCommand) {
    // Initialize runs when the window object is made, before its controls
    // (it writes the manifest, which Windows reads at the next start).
    form_->RunHandler([this] { form_->Initialize(); });
    if (!Create()) return false;
    form_->RunHandler([this] { form_->Load(); });
    ShowCentred(showCommand);
    // On the screen now: a warning about saved choices that could not be read.
    form_->RunHandler([this] { form_->Shown(); });
    return true;
}

bool Win32FormView::Create() {
    // Before the first window: the system then tells the true density and
    // leaves the scaling to the window.
    BecomeDpiAware();
    ReadyCommonControls();
    faceBrush_ = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    RegisterWindowClasses();
    if (!CreateFormWindow()) return false;
    dpi_ = DpiOfWindow(window_);
    MakeFontsAndPictures();
    if (!CreateControls()) return false;
    FillTabStrip();
    SetUpSlider();
    LayOut();
    NameForScreenReaders();
    CreateProfileTip();
    return true;
}

void Win32FormView::ReadyCommonControls() {
    // The library stays loaded: the window's controls live in it.
    const HMODULE library = ::LoadLibraryW(L"Comctl32.dll");
    if (library == nullptr) return;
    using Procedure = void(WINAPI*)();
    const FARPROC address = ::GetProcAddress(library, "InitCommonControls");
    if (address == nullptr) return;
    reinterpret_cast<Procedure>(reinterpret_cast<void*>(address))();
}

int Win32FormView::Scaled(int twips) const { return ::MulDiv(twips, dpi_, kTwipsPerPixel * kDesignDpi); }

RECT Win32FormView::PlaceOf(const ControlLayout& row) const {
    int left = row.left;
    int top = row.top;
    // The labels inside the frame lie on the page, the frame's corner added.
    if (row.container != Control::Form1 && row.container != Control::picMenu) {
        if (const ControlLayout* frame = FindLayout(row.container, row.containerIndex)) {
            left += frame->left;
            top += frame->top;
        }
    }
    // Both edges scaled, so that neighbours that touch in the layout still
    // touch and none overlaps by a rounded pixel.
    return RECT{Scaled(left), Scaled(top), Scaled(left + row.width), Scaled(top + row.height)};
}

// The fonts for dpi_: the dialog font and the bold label font. The fonts in
// use stay until LayOut has handed the new ones to the controls.
void Win32FormView::MakeFontsAndPictures() {
    for (HFONT font : {dialogFont_, labelFont_, delayFont_}) {
        if (font != nullptr) retired_.push_back(font);
    }
    delayFont_ = nullptr;
    // The system's dialog font, 8 points at the window's density.
    LOGFONTW face{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    face.lfHeight = -::MulDiv(8, dpi_, 72);
    face.lfWidth = 0;
    dialogFont_ = ::CreateFontIndirectW(&face);
    labelFont_ = MakeLabelFont();
    MakePictures();
}

HFONT Win32FormView::MakeLabelFont() const {
    // "MS Sans Serif", 8.25 points (11 pixels at 96 dots per inch), bold,
    // character set 0. Where that face is a bitmap font, which has no size
    // for a dense screen, the same design in TrueType takes its place.
    const int height = -::MulDiv(825, dpi_, 7200);
    const auto create = [height](const wchar_t* face) {
        return ::CreateFontW(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
    };
    HFONT font = create(L"MS Sans Serif");
    if (font != nullptr && dpi_ != kDesignDpi && IsRasterFont(font)) {
        if (const HFONT scalable = create(L"Microsoft Sans Serif")) {
            ::DeleteObject(font);
            font = scalable;
        }
    }
    return font;
}

// Each picture at dpi_: the banner and the cars at their own size times the
// density, the images at their control's size; made from the double-size
// picture wherever the screen is denser than 96 dots per inch.
void Win32FormView::MakePictures() {
    for (const PictureResource& resource : kPictureResources) {
        HANDLE& slot = pictures_[static_cast<std::size_t>(resource.picture)];
        HANDLE made = nullptr;
        if (resource.type == IMAGE_BITMAP) {
            PixelPicture picture = ReadBitmapResource(instance_, resource.id);
            const int width = ScaleForDpi(picture.width, dpi_);
            const int height = ScaleForDpi(picture.height, dpi_);
            if (dpi_ > kDesignDpi) {
                PixelPicture doubleSize = ReadBitmapResource(instance_, resource.doubleSizeId);
                if (!doubleSize.Empty()) picture = std::move(doubleSize);
            }
            made = MakeBitmap(Resample(picture, width, height));
        } else {
            RECT place{};
            for (const ControlLayout& row : Form1Layout()) {
                if (row.kind == ControlKind::Image && row.picture == resource.picture) place = PlaceOf(row);
            }
            const int width = place.right - place.left;
            const int height = place.bottom - place.top;
            PixelPicture picture;
            if (std::max(width, height) > kPictureIconSize) {
                picture = ReadIconResource(instance_, resource.doubleSizeId, 2 * kPictureIconSize);
            }
            if (picture.Empty()) picture = ReadIconResource(instance_, resource.id, kPictureIconSize);
            made = MakeIcon(Resample(picture, width, height));
        }
        if (slot != nullptr) {
            if (resource.type == IMAGE_ICON) {
                ::DestroyIcon(static_cast<HICON>(slot));
            } else {
                ::DeleteObject(slot);
            }
        }
        slot = made;
    }
}

void Win32FormView::RegisterWindowClasses() {
    // The class's icons are the system's shared copies, which live as long as
    // the program; the window gets its own for its density (LayOut).
    const auto sharedIcon = [this](int size) {
        return static_cast<HICON>(
            ::LoadImageW(instance_, MAKEINTRESOURCEW(ZEPHRIX_IDI_GAUGE), IMAGE_ICON, size, size, LR_SHARED));
    };
    WNDCLASSEXW formClass{};
    formClass.cbSize = sizeof formClass;
    formClass.lpfnWndProc = FormProcedure;
    formClass.hInstance = instance_;
    formClass.hIcon = sharedIcon(::GetSystemMetrics(SM_CXICON));
    formClass.hIconSm = sharedIcon(::GetSystemMetrics(SM_CXSMICON));
    formClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    formClass.lpszClassName = kFormClass;
    WNDCLASSEXW pageClass = formClass;
    pageClass.lpfnWndProc = PageProcedure;
    pageClass.hIcon = nullptr;
    pageClass.hIconSm = nullptr;
    pageClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    pageClass.lpszClassName = kPageClass;
    ::RegisterClassExW(&formClass);
    ::RegisterClassExW(&pageClass);
}

bool Win32FormView::CreateFormWindow() {
    // Made at the design size; LayOut sizes it for the density of the
    // monitor the system put it on.
    const RECT frame = FrameForClient(kClientWidth / kTwipsPerPixel, kClientHeight / kTwipsPerPixel, kFormStyle, 0,
                                      kDesignDpi);
    window_ = ::CreateWindowExW(0, kFormClass, Wide(kWindowCaption).c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance_, this);
    return window_ != nullptr;
}

bool Win32FormView::CreateControls() {
    // Children are made from the top of each container's stacking order
    // down: a new child window goes below its older siblings, so the system's
    // order then is the table's. The three labels inside the frame go just
    // above it, in the page's coordinates.
    const auto layout = Form1Layout();
    for (const ControlLayout& row : layout) {
        if (row.container != Control::Form1 || row.kind == ControlKind::Image) continue;
        if (!CreateControl(row, window_)) return false;
    }
    for (const ControlLayout& row : layout) {
        if (row.container != Control::picMenu) continue;
        const HWND page = Find(Control::picMenu, row.containerIndex);
        if (row.kind == ControlKind::Frame) {
            for (const ControlLayout& inner : layout) {
                if (inner.container != row.control) continue;
                if (!CreateControl(inner, page)) return false;
            }
        }
        if (!CreateControl(row, page)) return false;
    }
    return true;
}

void Win32FormView::FillTabStrip() {
    if (const HWND tabs = Find(Control::TabStrip1, 0)) {
        for (int i = 0; i < static_cast<int>(std::size(kTabCaptions)); ++i) {
            std::wstring caption = Wide(kTabCaptions[i]);
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = caption.data();
            ::SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        ::SendMessageW(tabs, TCM_SETCURSEL, 0, 0);
    }
}

void Win32FormView::PadTabs() {
    // A small margin beside each tab's caption, growing with the density,
    // so that both tabs stay clear of the Backup and Restore buttons that
    // share their row.
    if (const HWND tabs = Find(Control::TabStrip1, 0)) {
        const int margin = ScaleForDpi(3, dpi_);
        ::SendMessageW(tabs, TCM_SETPADDING, 0, MAKELPARAM(margin, margin));
    }
}

void Win32FormView::SetUpSlider() {
    if (const HWND slider = Find(Control::sldMiscTweak, 0)) {
        ::SendMessageW(slider, TBM_SETRANGEMIN, FALSE, kDelaySlider.minimum);
        ::SendMessageW(slider, TBM_SETRANGEMAX, FALSE, kDelaySlider.maximum);
        ::SendMessageW(slider, TBM_SETLINESIZE, 0, kDelaySlider.smallStep);
        ::SendMessageW(slider, TBM_SETPAGESIZE, 0, kDelaySlider.largeStep);
        ::SendMessageW(slider, TBM_SETTICFREQ, static_cast<WPARAM>(kDelaySlider.tickInterval), 0);
        ::SendMessageW(slider, TBM_SETPOS, TRUE, kDelaySlider.value);
    }
}

// The "?" button shows "?" but tells a screen reader what it does.
void Win32FormView::NameForScreenReaders() {
    if (const HWND about = Find(Control::cmdAbout, 0)) {
        AnnotateAccessible(about, PROPID_ACC_NAME, Wide(std::string(AccessibleName(Control::cmdAbout))));
    }
}

void Win32FormView::CreateProfileTip() {
    profileTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                    instance_, nullptr);
    if (profileTip_ == nullptr) return;
    TOOLINFOW tool = ProfileTool(window_);
    tool.lpszText = profileText_.data();
    tool.rect = BannerArea();
    ::SendMessageW(profileTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    PlaceProfileTip();
}

void Win32FormView::PlaceProfileTip() {
    if (profileTip_ == nullptr) return;
    TOOLINFOW tool = ProfileTool(window_);
    tool.rect = BannerArea();
    ::SendMessageW(profileTip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    // A width makes the tooltip keep the text's line breaks.
    ::SendMessageW(profileTip_, TTM_SETMAXTIPWIDTH, 0, Scaled(kClientWidth));
}

RECT Win32FormView::BannerArea() const {
    BITMAP info{};
    if (const HBITMAP banner = PictureBitmap(Picture::Banner); banner != nullptr && ::GetObjectW(banner, sizeof info, &info) != 0) {
        return RECT{0, 0, info.bmWidth, info.bmHeight};
    }
    // Without the picture: the band above the first row of controls.
    const ControlLayout* about = FindLayout(Control::cmdAbout);
    return RECT{0, 0, Scaled(kClientWidth), Scaled(about != nullptr ? about->top : 0)};
}

void Win32FormView::SetProfileText(const std::string& text) {
    profileText_.clear();
    for (const wchar_t c : Wide(text)) {
        if (c == L'\n') profileText_ += L'\r';
        profileText_ += c;
    }
    if (window_ != nullptr) AnnotateAccessible(window_, PROPID_ACC_DESCRIPTION, profileText_);
    if (profileTip_ != nullptr) {
        TOOLINFOW tool = ProfileTool(window_);
        tool.lpszText = profileText_.data();
        ::SendMessageW(profileTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

bool Win32FormView::CreateControl(const ControlLayout& row, HWND parent) {
    // Screen readers read a control's window text: a control without a
    // caption of its own (a picture button, the slider) carries its name there.
    const std::string_view name = row.caption.empty() ? AccessibleName(row.control, row.index) : row.caption;
    const std::wstring caption = Wide(std::string(name));
    const wchar_t* className = L"BUTTON";
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD extended = 0;
    switch (row.kind) {
        case ControlKind::CommandButton: style |= BS_PUSHBUTTON | BS_MULTILINE; break;
        case ControlKind::GraphicalButton: style |= BS_OWNERDRAW; break;
        // The form decides the check states: a user's click only notifies.
        case ControlKind::OptionButton: style |= BS_RADIOBUTTON | BS_MULTILINE; break;
        case ControlKind::CheckBox: style |= BS_3STATE | BS_MULTILINE; break;
        case ControlKind::Frame: style |= BS_GROUPBOX; break;
        case ControlKind::Label:
            className = L"STATIC";
            style |= SS_NOPREFIX | (row.rightAligned ? SS_RIGHT : SS_LEFT);
            break;
        case ControlKind::Panel:
            // No WS_CLIPCHILDREN: a group box paints only its border and
            // caption, so the page must paint the ground under it.
            className = kPageClass;
            extended |= WS_EX_CONTROLPARENT;
            break;
        case ControlKind::TabStrip: className = WC_TABCONTROLW; break;
        case ControlKind::Slider:
            className = TRACKBAR_CLASSW;
            // The trackbar sizes its thumb to its own height, which follows
            // the density.
            style |= TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS;
            break;
        case ControlKind::Image: return true;
    }
    if (row.visible) style |= WS_VISIBLE;
    if (!row.enabled) style |= WS_DISABLED;
    // The controls that take the focus are Tab stops; of an option group
    // only the selected button.
    if (TakesFocus(row.kind) && (row.kind != ControlKind::OptionButton || row.selected)) style |= WS_TABSTOP;

    const int id = ControlId(row.control, row.index);
    const RECT place = PlaceOf(row);
    const HWND control = ::CreateWindowExW(extended, className, caption.c_str(), style, place.left, place.top,
                                           place.right - place.left, place.bottom - place.top, parent,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                                           row.kind == ControlKind::Panel ? this : nullptr);
    if (control == nullptr) return false;
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(row.boldDarkRed ? labelFont_ : dialogFont_), FALSE);
    if (row.selected && IsButtonKind(row.kind)) ::SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
    controls_[{row.control, row.index}] = BuiltControl{control, &row};
    byId_[id] = {row.control, row.index};
    return true;
}

void Win32FormView::LayOut() {
    // The window: the layout's client area at the density, where it is.
    // The frame is measured as it is, since it need not follow the density
    // (a system that scales only the client area); a second pass catches a
    // frame that changed with the size.
    for (int pass = 0; pass < 2; ++pass) {
        RECT outer{};
        RECT client{};
        ::GetWindowRect(window_, &outer);
        ::GetClientRect(window_, &client);
        const int width = Scaled(kClientWidth) + (outer.right - outer.left) - client.right;
        const int height = Scaled(kClientHeight) + (outer.bottom - outer.top) - client.bottom;
        if (width == outer.right - outer.left && height == outer.bottom - outer.top) break;
        ::SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The tabs take their margins before their font, which sizes them.
    PadTabs();
    for (const auto& [key, made] : controls_) {
        const RECT place = PlaceOf(*made.layout);
        ::SetWindowPos(made.window, nullptr, place.left, place.top, place.right - place.left,
                       place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(made.window, WM_SETFONT,
                       reinterpret_cast<WPARAM>(made.layout->boldDarkRed ? labelFont_ : dialogFont_), TRUE);
    }
    FitDelayLabelFont();
    PlaceProfileTip();
    for (HGDIOBJ object : retired_) ::DeleteObject(object);
    retired_.clear();
    // The window's own icon in the sizes this density asks for.
    for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        const int size = SystemMetricForDpi(metric, dpi_);
        HICON& icon = which == ICON_BIG ? bigIcon_ : smallIcon_;
        if (const auto fresh = static_cast<HICON>(
                ::LoadImageW(instance_, MAKEINTRESOURCEW(ZEPHRIX_IDI_GAUGE), IMAGE_ICON, size, size, 0))) {
            ::SendMessageW(window_, WM_SETICON, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(fresh));
            if (icon != nullptr) ::DestroyIcon(icon);
            icon = fresh;
        }
    }
    ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32FormView::ChangeDpi(int dpi, const RECT& suggested) {
    if (dpi <= 0) return;
    dpi_ = dpi;
    MakeFontsAndPictures();
    // Where the system suggests (on the new monitor); LayOut gives the size.
    ::SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
}

void Win32FormView::FitDelayLabelFont() {
    // Label2 shows any delay of the slider ("1200 ms") on one line in its
    // narrow place; where the dialog font is too wide for that, it takes a
    // smaller size of the same font.
    const HWND label = Find(Control::Label2, 0);
    if (label == nullptr) return;
    if (delayFont_ != nullptr) {
        ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont_), FALSE);
        ::DeleteObject(delayFont_);
        delayFont_ = nullptr;
    }
    RECT client{};
    ::GetClientRect(label, &client);
    LOGFONTW face{};
    if (::GetObjectW(dialogFont_, sizeof face, &face) == 0) return;
    const HDC dc = ::GetDC(label);
    const auto width = [dc](HFONT font, const std::wstring& text) {
        const HGDIOBJ old = ::SelectObject(dc, font);
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        ::SelectObject(dc, old);
        return size.cx;
    };
    const auto widestDelayText = [&width](HFONT font) {
        wchar_t widest = L'0';
        for (wchar_t digit = L'1'; digit <= L'9'; ++digit) {
            if (width(font, std::wstring(1, digit)) > width(font, std::wstring(1, widest))) widest = digit;
        }
        return std::wstring(std::to_wstring(kDelaySlider.maximum).size(), widest) + L" ms";
    };
    const int sign = face.lfHeight < 0 ? -1 : 1;
    for (int height = std::abs(face.lfHeight); height >= 6; --height) {
        LOGFONTW smaller = face;
        smaller.lfHeight = sign * height;
        const HFONT font = height == std::abs(face.lfHeight) ? dialogFont_ : ::CreateFontIndirectW(&smaller);
        if (font == nullptr) break;
        if (width(font, widestDelayText(font)) <= client.right - client.left) {
            if (font != dialogFont_) {
                delayFont_ = font;
                ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            }
            break;
        }
        if (font != dialogFont_) ::DeleteObject(font);
    }
    ::ReleaseDC(label, dc);
}

void Win32FormView::ShowCentred(int showCommand) {
    // Centred on the work area of the monitor the window is on.
    RECT work{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        work = monitor.rcWork;
    } else {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    }
    RECT frame{};
    ::GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    ::SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                   work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Focus marks show from the start, not only after the first key press.
    ::SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    ::ShowWindow(window_, showCommand);
    ::UpdateWindow(window_);
    MoveFocus(false);
}

int Win32FormView::Run() {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
    return static_cast<int>(message.wParam);
}

void Win32FormView::Dispatch(MSG& message) {
    if (HandleKey(message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void Win32FormView::ProcessPendingMessages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Leave the quit for the main loop.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

LRESULT CALLBACK Win32FormView::FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // The caption and borders follow the density too.
        EnableNonClientScaling(window);
    }
    auto* view = reinterpret_cast<Win32FormView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (view == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    // No exception may cross the system's frames: memory that a message's
    // own work (painting, laying out) cannot get ends that work only. Form1's
    // handlers catch theirs themselves (RunHandler).
    try {
        return view->HandleFormMessage(window, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

LRESULT CALLBACK Win32FormView::PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* view = reinterpret_cast<Win32FormView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT result = 0;
    try {
        if (view != nullptr && view->HandleChildMessage(message, wParam, lParam, result)) return result;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32FormView::HandleFormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleChildMessage(message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_ERASEBKGND:
            PaintBackground(reinterpret_cast<HDC>(wParam));
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = ::BeginPaint(window, &paint);
            PaintImages(dc);
            ::EndPaint(window, &paint);
            return 0;
        }
        case WM_ACTIVATE:
            // The focus leaves with the window and comes back to the same
            // control (or to the first of the tab order).
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = ::GetFocus();
                if (focus != nullptr && ::IsChild(window, focus)) lastFocus_ = focus;
            } else if (lastFocus_ != nullptr && ::IsWindow(lastFocus_) && ::IsWindowVisible(lastFocus_) &&
                       ::IsWindowEnabled(lastFocus_)) {
                ::SetFocus(lastFocus_);
            } else {
                MoveFocus(false);
            }
            return 0;
        case kDpiChangedMessage:
            // Moved to a monitor of another density: everything is laid out
            // anew for it, where the system suggests.
            ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case kSettleFocusMessage:
            SettleFocus();
            return 0;
        case WM_CLOSE:
            // Closing saves nothing.
            ::DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            window_ = nullptr;
            ::PostQuitMessage(0);
            return 0;
        default: return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

bool Win32FormView::HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            if (lParam != 0) {
                HandleCommand(LOWORD(wParam), HIWORD(wParam));
                result = 0;
                return true;
            }
            return false;
        case WM_HSCROLL:
            // Every movement of the trackbar by the user: its Change, Click
            // and Scroll run the same handler.
            if (reinterpret_cast<HWND>(lParam) == Find(Control::sldMiscTweak, 0)) {
                form_->RunHandler([this] { form_->sldMiscTweak_Change(); });
                result = 0;
                return true;
            }
            return false;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom == Find(Control::TabStrip1, 0) && header->code == TCN_SELCHANGE) {
                form_->RunHandler([this] { form_->TabStrip1_Click(); });
                result = 0;
                return true;
            }
            return false;
        }
        case WM_DRAWITEM:
            DrawGraphicalButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            result = TRUE;
            return true;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            const BuiltControl* made = FindById(::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
            ::SetBkMode(dc, TRANSPARENT);
            ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
            if (made != nullptr && made->layout->boldDarkRed && ::IsWindowEnabled(made->window)) {
                ::SetTextColor(dc, RGB(kDarkRed[0], kDarkRed[1], kDarkRed[2]));
            }
            result = reinterpret_cast<LRESULT>(faceBrush_);
            return true;
        }
        default: return false;
    }
}

void Win32FormView::HandleCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    const auto found = byId_.find(id);
    if (found == byId_.end()) return;
    const auto [control, index] = found->second;
    form_->RunHandler([&] {
        switch (control) {
            case Control::cmdSpeedUp: form_->cmdSpeedUp_Click(index); break;
            case Control::optSpeedUp:
                SelectOption(control, index);
                form_->optSpeedUp_Click(index);
                break;
            case Control::chkMiscTweak:
                // A user's click toggles between checked and unchecked.
                SetCheckState(control, index, GetCheckState(control, index) == kChecked ? kUnchecked : kChecked);
                form_->chkMiscTweak_Click(index);
                break;
            case Control::optMiscTweak:
                SelectOption(control, index);
                form_->optMiscTweak_Click(index);
                break;
            case Control::cmdOptimized: form_->cmdOptimized_Click(); break;
            case Control::cmdAbout: form_->cmdAbout_Click(); break;
            case Control::cmdBackup: form_->cmdBackup_Click(); break;
            case Control::cmdRestore: form_->cmdRestore_Click(); break;
            default: break;
        }
    });
}

void Win32FormView::DrawGraphicalButton(const DRAWITEMSTRUCT& item) {
    const BuiltControl* made = FindById(static_cast<int>(item.CtlID));
    if (made == nullptr) return;
    RECT face = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    ::DrawFrameControl(item.hDC, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    // The picture (its own size at 96 dots per inch, scaled with the
    // density), centred inside the border; pressed, it moves down and right.
    if (const HBITMAP picture = PictureBitmap(made->layout->picture)) {
        BITMAP info{};
        ::GetObjectW(picture, sizeof info, &info);
        RECT inner = face;
        const int border = ScaleForDpi(2, dpi_);
        ::InflateRect(&inner, -border, -border);
        const int offset = pressed ? ScaleForDpi(1, dpi_) : 0;
        const int x = (face.left + face.right - info.bmWidth) / 2 + offset;
        const int y = (face.top + face.bottom - info.bmHeight) / 2 + offset;
        const HDC memory = ::CreateCompatibleDC(item.hDC);
        const HGDIOBJ old = ::SelectObject(memory, picture);
        const int saved = ::SaveDC(item.hDC);
        ::IntersectClipRect(item.hDC, inner.left, inner.top, inner.right, inner.bottom);
        ::BitBlt(item.hDC, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        ::RestoreDC(item.hDC, saved);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    }
    if ((item.itemState & ODS_FOCUS) != 0) {
        RECT focus = face;
        const int inset = ScaleForDpi(4, dpi_);
        ::InflateRect(&focus, -inset, -inset);
        ::DrawFocusRect(item.hDC, &focus);
    }
}

void Win32FormView::PaintBackground(HDC dc) {
    RECT client{};
    ::GetClientRect(window_, &client);
    ::FillRect(dc, &client, faceBrush_);
    // The banner at the top-left corner, its own size at 96 dots per inch
    // (scaled with the density, so it spans the client area's width).
    if (const HBITMAP banner = PictureBitmap(Picture::Banner)) {
        BITMAP info{};
        ::GetObjectW(banner, sizeof info, &info);
        const HDC memory = ::CreateCompatibleDC(dc);
        const HGDIOBJ old = ::SelectObject(memory, banner);
        ::BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    }
}

void Win32FormView::PaintImages(HDC dc) {
    // The images lie on the banner, each picture made at its control's size;
    // drawn from the bottom of the stacking order up.
    const auto layout = Form1Layout();
    for (auto row = layout.rbegin(); row != layout.rend(); ++row) {
        if (row->kind != ControlKind::Image || row->container != Control::Form1) continue;
        if (const HICON icon = PictureIcon(row->picture)) {
            const RECT place = PlaceOf(*row);
            ::DrawIconEx(dc, place.left, place.top, icon, place.right - place.left, place.bottom - place.top, 0,
                         nullptr, DI_NORMAL);
        }
    }
}

HBITMAP Win32FormView::PictureBitmap(Picture picture) const {
    if (PictureType(picture) != IMAGE_BITMAP) return nullptr;
    return static_cast<HBITMAP>(pictures_[static_cast<std::size_t>(picture)]);
}

HICON Win32FormView::PictureIcon(Picture picture) const {
    if (PictureType(picture) != IMAGE_ICON) return nullptr;
    return static_cast<HICON>(pictures_[static_cast<std::size_t>(picture)]);
}

HWND Win32FormView::Find(Control control, int index) const {
    const auto found = controls_.find({control, index});
    return found == controls_.end() ? nullptr : found->second.window;
}

const Win32FormView::BuiltControl* Win32FormView::FindById(int id) const {
    const auto found = byId_.find(id);
    if (found == byId_.end()) return nullptr;
    const auto made = controls_.find(found->second);
    return made == controls_.end() ? nullptr : &made->second;
}

bool Win32FormView::IsFocusableStop(const BuiltControl& made) const {
    if (!TakesFocus(made.layout->kind)) return false;
    // Of an option group only the selected button is a Tab stop.
    if (made.layout->kind == ControlKind::OptionButton &&
        (::GetWindowLongW(made.window, GWL_STYLE) & WS_TABSTOP) == 0) {
        return false;
    }
    return ::IsWindowVisible(made.window) && ::IsWindowEnabled(made.window);
}

void Win32FormView::MoveFocusAfter(int tabOrder) {
    const BuiltControl* next = nullptr;
    const BuiltControl* first = nullptr;
    for (const auto& [key, made] : controls_) {
        if (made.layout->tabOrder == kNoTabStop || !IsFocusableStop(made)) continue;
        if (first == nullptr || made.layout->tabOrder < first->layout->tabOrder) first = &made;
        if (made.layout->tabOrder > tabOrder && (next == nullptr || made.layout->tabOrder < next->layout->tabOrder)) {
            next = &made;
        }
    }
    if (next == nullptr) next = first;
    if (next != nullptr) ::SetFocus(next->window);
}

void Win32FormView::SettleFocus() {
    // Nothing took the hidden control's place: the focus goes on along the
    // tab order instead of staying with the window, where no key reaches a
    // control.
    if (focusLeft_ == nullptr) return;
    const ControlLayout* left = focusLeft_;
    focusLeft_ = nullptr;
    const HWND focus = ::GetFocus();
    if (focus == nullptr || focus == window_ || !::IsWindowVisible(focus)) MoveFocusAfter(left->tabOrder);
}

void Win32FormView::SwitchPage(bool backwards) {
    const HWND tabs = Find(Control::TabStrip1, 0);
    const auto count = static_cast<int>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    if (count <= 0) return;
    const auto current = static_cast<int>(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    const int next = ((current < 0 ? 0 : current) + (backwards ? count - 1 : 1)) % count;
    // A control of the page that goes away gives the focus to the tabs.
    const HWND focus = ::GetFocus();
    const HWND page = Find(Control::picMenu, current);
    if (focus != nullptr && page != nullptr && ::IsChild(page, focus)) ::SetFocus(tabs);
    ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(next), 0);
    // As a click on the tab: the page switch of Form1.
    form_->RunHandler([this] { form_->TabStrip1_Click(); });
}

void Win32FormView::MoveFocus(bool backwards) {
    std::vector<std::pair<int, HWND>> stops;
    for (const auto& [key, made] : controls_) {
        if (made.layout->tabOrder != kNoTabStop && IsFocusableStop(made)) stops.emplace_back(made.layout->tabOrder, made.window);
    }
    if (stops.empty()) return;
    std::sort(stops.begin(), stops.end());
    const HWND focus = ::GetFocus();
    auto current = std::find_if(stops.begin(), stops.end(), [focus](const auto& stop) { return stop.second == focus; });
    std::size_t next = 0;
    if (current != stops.end()) {
        const auto position = static_cast<std::size_t>(current - stops.begin());
        next = backwards ? (position + stops.size() - 1) % stops.size() : (position + 1) % stops.size();
    } else if (backwards) {
        next = stops.size() - 1;
    }
    ::SetFocus(stops[next].second);
}

bool Win32FormView::HandleKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || window_ == nullptr) return false;
    if (message.hwnd != window_ && !::IsChild(window_, message.hwnd)) return false;
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    // The tab pages, as a tab control's window switches them: Ctrl+Tab and
    // Ctrl+Page Down to the next, Ctrl+Shift+Tab and Ctrl+Page Up back,
    // whichever control has the focus.
    if (control && (message.wParam == VK_TAB || message.wParam == VK_NEXT || message.wParam == VK_PRIOR)) {
        SwitchPage(message.wParam == VK_PRIOR || (message.wParam == VK_TAB && shift));
        return true;
    }
    if (message.wParam == VK_TAB) {
        MoveFocus(shift);
        return true;
    }
    const BuiltControl* made = FindById(::GetDlgCtrlID(message.hwnd));
    if (made == nullptr || made->window != message.hwnd) return false;
    const ControlKind kind = made->layout->kind;
    if (message.wParam == VK_RETURN && (kind == ControlKind::CommandButton || kind == ControlKind::GraphicalButton)) {
        ::SendMessageW(message.hwnd, BM_CLICK, 0, 0);
        return true;
    }
    if (kind == ControlKind::OptionButton &&
        (message.wParam == VK_LEFT || message.wParam == VK_UP || message.wParam == VK_RIGHT ||
         message.wParam == VK_DOWN)) {
        const Control group = made->layout->control;
        int count = 0;
        while (Find(group, count) != nullptr) ++count;
        const bool forwards = message.wParam == VK_RIGHT || message.wParam == VK_DOWN;
        const int next = (made->layout->index + (forwards ? 1 : count - 1)) % count;
        const HWND target = Find(group, next);
        ::SetFocus(target);
        ::SendMessageW(target, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

CheckState Win32FormView::GetCheckState(Control control, int index) {
    switch (::SendMessageW(Find(control, index), BM_GETCHECK, 0, 0)) {
        case BST_CHECKED: return kChecked;
        case BST_INDETERMINATE: return kGrayed;
        default: return kUnchecked;
    }
}

void Win32FormView::SetCheckState(Control control, int index, CheckState state) {
    const WPARAM check = state == kChecked ? BST_CHECKED : state == kGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
    ::SendMessageW(Find(control, index), BM_SETCHECK, check, 0);
}

void Win32FormView::SelectOption(Control control, int index) {
    if (Find(control, index) == nullptr) return;
    for (int i = 0; const HWND option = Find(control, i); ++i) {
        ::SendMessageW(option, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
        // The group's Tab stop moves with the selection.
        const LONG style = ::GetWindowLongW(option, GWL_STYLE);
        ::SetWindowLongW(option, GWL_STYLE, i == index ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
    }
}

std::int32_t Win32FormView::GetSliderValue(Control control) {
    return static_cast<std::int32_t>(::SendMessageW(Find(control, 0), TBM_GETPOS, 0, 0));
}

void Win32FormView::SetSliderValue(Control control, std::int32_t value) {
    value = std::clamp(value, static_cast<std::int32_t>(kDelaySlider.minimum),
                       static_cast<std::int32_t>(kDelaySlider.maximum));
    ::SendMessageW(Find(control, 0), TBM_SETPOS, TRUE, value);
}

void Win32FormView::SetEnabled(Control control, int index, bool enabled) {
    if (const HWND window = Find(control, index)) ::EnableWindow(window, enabled ? TRUE : FALSE);
}

void Win32FormView::SetVisible(Control control, int index, bool visible) {
    const auto found = controls_.find({control, index});
    if (found == controls_.end()) return;
    const BuiltControl& made = found->second;
    if (!visible) {
        const HWND focus = ::GetFocus();
        const bool hadFocus = focus != nullptr && (focus == made.window || ::IsChild(made.window, focus));
        ::ShowWindow(made.window, SW_HIDE);
        if (hadFocus) {
            // The system gives the focus to the window itself, where no key
            // reaches a control: the control that takes this one's place
            // gets it when it shows (Restore for Backup), else the next Tab
            // stop once the handler has run.
            focusLeft_ = made.layout;
            ::PostMessageW(window_, kSettleFocusMessage, 0, 0);
        }
        return;
    }
    ::ShowWindow(made.window, SW_SHOWNA);
    const ControlLayout* left = focusLeft_;
    const ControlLayout& row = *made.layout;
    if (left != nullptr && left != &row && TakesFocus(row.kind) && row.container == left->container &&
        row.containerIndex == left->containerIndex && row.left == left->left && row.top == left->top &&
        row.width == left->width && row.height == left->height && ::IsWindowEnabled(made.window)) {
        focusLeft_ = nullptr;
        ::SetFocus(made.window);
    }
}

void Win32FormView::SetCaption(Control control, int index, const std::string& caption) {
    if (const HWND window = Find(control, index)) ::SetWindowTextW(window, Wide(caption).c_str());
}

int Win32FormView::SelectedTab(Control control) {
    return static_cast<int>(::SendMessageW(Find(control, 0), TCM_GETCURSEL, 0, 0)) + 1;
}

MessageAnswer Win32FormView::ShowMessageBox(const Message& message) {
    UINT style = 0;
    switch (message.icon) {
        case MessageIcon::None: break;
        case MessageIcon::Information: style |= MB_ICONINFORMATION; break;
        case MessageIcon::Question: style |= MB_ICONQUESTION; break;
        case MessageIcon::Warning: style |= MB_ICONWARNING; break;
    }
    switch (message.buttons) {
        case MessageButtons::Ok: style |= MB_OK; break;
        case MessageButtons::YesNo: style |= MB_YESNO | MB_DEFBUTTON1; break;
        case MessageButtons::YesNoDefaultNo: style |= MB_YESNO | MB_DEFBUTTON2; break;
        case MessageButtons::RetryCancel: style |= MB_RETRYCANCEL | MB_DEFBUTTON1; break;
    }
    const HWND owner = window_ != nullptr && ::IsWindowVisible(window_) ? window_ : nullptr;
    const int pressed = ::MessageBoxW(owner, Wide(message.text).c_str(), Wide(message.title).c_str(), style);
    switch (message.buttons) {
        case MessageButtons::Ok: return MessageAnswer::Ok;  // OK however the box was closed
        case MessageButtons::YesNo:
        case MessageButtons::YesNoDefaultNo: return pressed == IDYES ? MessageAnswer::Yes : MessageAnswer::No;
        case MessageButtons::RetryCancel: return pressed == IDRETRY ? MessageAnswer::Retry : MessageAnswer::Cancel;
    }
    return MessageAnswer::Ok;
}

void Win32FormView::OpenWebAddress(const std::string& address) { platform::OpenWebAddress(address); }

}  // namespace zephrix::ui::win32
