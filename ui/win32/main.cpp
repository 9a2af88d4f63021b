// VozivurOzurora.exe: the window program on Windows.

#include <new>

#include "ui/win32/win32_form_view.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int showCommand) {
    // Form1's handlers and the window procedures give up work whose memory
    // cannot be had themselves; what is left (the window's own making) ends
    // the program with a box, not with a crash.
    try {
        zephrix::ui::win32::Win32FormView view(instance);
        if (!view.Start(showCommand)) {
            ::MessageBoxW(nullptr, L"The window could not be created.", L"Didezuv Zephrix", MB_ICONERROR);
            return 1;
        }
        return view.Run();
    } catch (const std::bad_alloc&) {
        ::MessageBoxW(nullptr, L"There was not enough memory for the window.", L"Didezuv Zephrix", MB_ICONERROR);
        return 1;
    }
}
