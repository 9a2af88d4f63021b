/*
 * Puts the process into the newest density awareness the system offers, and reads densities,
 * system metrics and frame sizes for a density. Each call that only newer systems export goes
 * through Look, which finds it in its library at run time; when it is missing or fails, the next
 * older call answers in its place, down to calls the older systems have.
 */
#include "ui/win32/dpi.h"

namespace zephrix::ui::win32 {
namespace {

// The awareness contexts of Windows 10, by their documented handle values.
using AwarenessContext = HANDLE;
// Tried in this order by BecomeDpiAware: version 2 first, then version 1 where the system refuses
// version 2.
const auto kPerMonitorAwareV2 = reinterpret_cast<AwarenessContext>(static_cast<INT_PTR>(-4));
const auto kPerMonitorAware = reinterpret_cast<AwarenessContext>(static_cast<INT_PTR>(-3));
constexpr int kProcessPerMonitorDpiAware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE
constexpr int kMonitorEffectiveDpi = 0;        // MDT_EFFECTIVE_DPI

// Finds an export by name, loading the library only when the process has not loaded it yet; it
// gives null when the library or the export is missing, so each caller tests the pointer before
// calling it.
template <typename Function>
Function Look(const wchar_t* library, const char* name) {
    HMODULE module = ::GetModuleHandleW(library);
    if (module == nullptr) module = ::LoadLibraryW(library);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

void BecomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(AwarenessContext);
    if (const auto setContext = Look<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        if (setContext(kPerMonitorAwareV2) || setContext(kPerMonitorAware)) return;
        // Refused: the awareness was fixed already, by an earlier call or the
        // system's compatibility settings; the older calls would be refused too.
        if (::GetLastError() == ERROR_ACCESS_DENIED) return;
    }
    using SetAwareness = HRESULT(WINAPI*)(int);
    // Reached when the context call is missing or was refused for another reason; E_ACCESSDENIED
    // again means the awareness was already fixed.
    if (const auto setAwareness = Look<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
        const HRESULT result = setAwareness(kProcessPerMonitorDpiAware);
        if (SUCCEEDED(result) || result == E_ACCESSDENIED) return;
    }
    using SetAware = BOOL(WINAPI*)();
    // Last resort: awareness of the system's density only.
    if (const auto setAware = Look<SetAware>(L"user32.dll", "SetProcessDPIAware")) setAware();
}

int DpiOfWindow(HWND window) {
    using ForWindow = UINT(WINAPI*)(HWND);
    if (const auto forWindow = Look<ForWindow>(L"user32.dll", "GetDpiForWindow")) {
        // GetDpiForWindow gives 0 for a handle that is not a window, so a zero falls through to
        // the monitor's effective density and then to the system's.
        if (const UINT dpi = forWindow(window); dpi != 0) return static_cast<int>(dpi);
    }
    using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    if (const auto forMonitor = Look<ForMonitor>(L"shcore.dll", "GetDpiForMonitor")) {
        UINT x = 0;
        UINT y = 0;
        if (SUCCEEDED(forMonitor(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), kMonitorEffectiveDpi, &x, &y)) &&
            y != 0) {
            return static_cast<int>(y);
        }
    }
    return SystemDpi();
}

int SystemDpi() {
    using ForSystem = UINT(WINAPI*)();
    if (const auto forSystem = Look<ForSystem>(L"user32.dll", "GetDpiForSystem")) {
        if (const UINT dpi = forSystem(); dpi != 0) return static_cast<int>(dpi);
    }
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

int SystemMetricForDpi(int index, int dpi) {
    using ForDpi = int(WINAPI*)(int, UINT);
    if (const auto forDpi = Look<ForDpi>(L"user32.dll", "GetSystemMetricsForDpi")) {
        return forDpi(index, static_cast<UINT>(dpi));
    }
    // Scales the metric the system gives at its own density: 20 pixels at a system density of 96
    // becomes 30 at 144.
    return ::MulDiv(::GetSystemMetrics(index), dpi, SystemDpi());
}

RECT FrameForClient(int width, int height, DWORD style, DWORD extendedStyle, int dpi) {
    RECT frame{0, 0, width, height};
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    const auto adjustForDpi = Look<AdjustForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
    // The failed call may have changed the rectangle, so it is reset before the older call, which
    // adjusts for the system's density rather than for `dpi`.
    if (adjustForDpi == nullptr || !adjustForDpi(&frame, style, FALSE, extendedStyle, static_cast<UINT>(dpi))) {
        frame = RECT{0, 0, width, height};
        ::AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    }
    return frame;
}

void EnableNonClientScaling(HWND window) {
    using Enable = BOOL(WINAPI*)(HWND);
    if (const auto enable = Look<Enable>(L"user32.dll", "EnableNonClientDpiScaling")) enable(window);
}

}  // namespace zephrix::ui::win32
