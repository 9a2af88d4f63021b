// VozivurOzurora.exe: the window program on Windows.

#include "ui/win32/win32_form_view.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int showCommand) {
    zephrix::ui::win32::Win32FormView view(instance);
    if (!view.Start(showCommand)) {
        ::MessageBoxW(nullptr, L"The window could not be created.", L"Didezuv Zephrix", MB_ICONERROR);
        return 1;
    }
    return view.Run();
}
