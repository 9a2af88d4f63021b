#pragma once

// The child-window identifier of each control of the Win32 window, so that
// a control can be found by its name and index (GetDlgItem on its parent,
// or a search of the window's children by GetDlgCtrlID).

#include "ui/form1.h"

namespace zephrix::ui::win32 {

inline constexpr int kFirstControlId = 1000;

inline constexpr int ControlId(Control control, int index = 0) {
    return kFirstControlId + static_cast<int>(control) * 16 + index;
}

}  // namespace zephrix::ui::win32
