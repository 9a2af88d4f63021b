#pragma once

// The window's pixel density. The program tells the system that it scales
// itself (per monitor where the system offers it), so the system neither
// stretches its bitmap nor lies about the density; the view then lays out its
// controls, fonts and pictures for the dots per inch of the monitor the
// window is on. Every call that newer systems added is looked up at run time,
// with the older system's call in its place where it is missing.

#include <windows.h>

namespace zephrix::ui::win32 {

// The density the layout was drawn for: 15 twips a pixel.
inline constexpr int kDesignDpi = 96;

// The message a top-level window gets when it moves to a monitor of another
// density (wParam: the new dots per inch; lParam: the suggested RECT).
inline constexpr UINT kDpiChangedMessage = 0x02E0;

// Makes this process aware of each monitor's density (Windows 10 1703 and
// later: per monitor, version 2; 8.1: per monitor; Vista: the system's
// density). Call it before the first window is created; a second call, or
// one after the awareness was fixed another way, changes nothing.
void BecomeDpiAware();

// The dots per inch of the monitor that `window` is on (of the system where
// the system knows no other).
int DpiOfWindow(HWND window);

// The system's dots per inch (that of the primary monitor at log-on).
int SystemDpi();

// GetSystemMetrics for a density.
int SystemMetricForDpi(int index, int dpi);

// The window rectangle (from 0, 0) whose client area is `width` by `height`
// at `dpi`, for the style given.
RECT FrameForClient(int width, int height, DWORD style, DWORD extendedStyle, int dpi);

// Asks the system to scale the caption and borders of a top-level window of
// a per-monitor aware process that is not aware in version 2 (Windows 10
// 1607); call it from WM_NCCREATE. Does nothing elsewhere.
void EnableNonClientScaling(HWND window);

// `value` in pixels at kDesignDpi, at `dpi`, rounded to the nearest pixel.
inline int ScaleForDpi(int value, int dpi) { return ::MulDiv(value, dpi, kDesignDpi); }

}  // namespace zephrix::ui::win32
