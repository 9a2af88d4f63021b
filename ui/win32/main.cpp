// VozivurOzurora.exe: the window program on Windows.

#include "ui/win32/win32_form_view.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int showCommand) {
    using namespace zephrix::ui;
    win32::Win32FormView view(instance);
    Form1 form(view);
    view.Connect(form);
    // Initialize runs when the window object is made, before its controls:
    // it writes the manifest and readies the common controls they need.
    form.Initialize();
    if (!view.Create()) {
        ::MessageBoxW(nullptr, L"The window could not be created.", L"Didezuv Zephrix", MB_ICONERROR);
        return 1;
    }
    form.Load();
    view.ShowCentred(showCommand);
    form.Shown();
    return view.Run();
}
