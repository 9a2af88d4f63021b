// VozivurOzurora.exe driven from outside, as a user would: started on a
// throwaway "appdata" tree, its controls found by their identifiers, pressed
// by message, its message boxes read and answered; then the files it wrote
// are checked byte for byte. Also the executable's resources.

#include <algorithm>
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "theme/xp_theme.h"
#include "platform/wide_text.h"
#include "ui/win32/control_ids.h"

namespace zephrix {
namespace {

using test::AppdataTree;
using test::fs::path;
using ui::Control;
using ui::win32::ControlId;

constexpr auto kPatience = std::chrono::seconds(30);
const wchar_t kCaption[] =
    L"Didezuv Zephrix - SpeedUp Your Didezuv Easily. Compatible with Didezuv v1.xx,v2.xx, and v3.xx";

// Waits until `done` holds, letting the other process work; false on timeout.
bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Sends a message to the program's window thread; a program that does not
// answer within seconds fails the test instead of hanging it.
LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &result) == 0) {
        ADD_FAILURE() << "no answer to message " << message;
    }
    return static_cast<LRESULT>(result);
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
    return text;
}

// What a window shows on the screen, pixel by pixel.
std::vector<std::uint32_t> PixelsOf(HWND window) {
    RECT area{};
    ::GetWindowRect(window, &area);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    ::SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

// A visible top-level window of the process with the class, or null.
struct TopWindowSearch {
    DWORD process;
    const std::wstring* className;
    HWND found;
};

BOOL CALLBACK CheckTopWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<TopWindowSearch*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search.process || !::IsWindowVisible(window) || ClassOf(window) != *search.className) return TRUE;
    search.found = window;
    return FALSE;
}

HWND TopWindowOf(DWORD process, const std::wstring& className) {
    TopWindowSearch search{process, &className, nullptr};
    ::EnumWindows(CheckTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
    return TRUE;
}

std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children;
    ::EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

// What a message box showed, and how it is answered.
struct MessageBoxSeen {
    HWND box = nullptr;
    std::wstring title;
    std::wstring text;
    bool hasIcon = false;
    std::vector<int> buttons;  // IDOK, IDYES, IDNO... present in the box
};

class RunningProgram {
public:
    explicit RunningProgram(const path& program) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring commandLine = L"\"" + program.wstring() + L"\"";
        started_ = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    program.parent_path().c_str(), &startup, &process_) != 0;
        if (started_) {
            WaitFor([this] { return (window_ = TopWindowOf(process_.dwProcessId, L"ZephrixForm1")) != nullptr; });
        }
    }
    ~RunningProgram() {
        if (!started_) return;
        if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            if (window_ != nullptr) ::PostMessageW(window_, WM_CLOSE, 0, 0);
            if (::WaitForSingleObject(process_.hProcess, 10000) == WAIT_TIMEOUT) ::TerminateProcess(process_.hProcess, 9);
        }
        ::CloseHandle(process_.hThread);
        ::CloseHandle(process_.hProcess);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    HWND Window() const { return window_; }
    DWORD ThreadId() const { return process_.dwThreadId; }

    // The control that has the keyboard focus in the program's window thread.
    HWND Focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return ::GetGUIThreadInfo(process_.dwThreadId, &info) ? info.hwndFocus : nullptr;
    }

    HWND Find(Control control, int index = 0) const {
        for (HWND child : ChildrenOf(window_)) {
            if (::GetDlgCtrlID(child) == ControlId(control, index)) return child;
        }
        return nullptr;
    }

    // A click whose handler returns at once.
    void Click(Control control, int index = 0) const {
        const HWND button = Find(control, index);
        ASSERT_NE(button, nullptr) << ui::ControlName(control, index);
        DWORD_PTR ignored = 0;
        ASSERT_NE(::SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored), 0);
    }
    // A click whose handler shows a modal box: the click is posted.
    void PostClick(Control control, int index = 0) const {
        const HWND button = Find(control, index);
        ASSERT_NE(button, nullptr) << ui::ControlName(control, index);
        ::PostMessageW(button, BM_CLICK, 0, 0);
    }

    bool Checked(Control control, int index) const {
        return Ask(Find(control, index), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    bool Visible(Control control, int index = 0) const {
        return (::GetWindowLongW(Find(control, index), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    bool Enabled(Control control, int index = 0) const { return ::IsWindowEnabled(Find(control, index)) != 0; }

    // Waits for the next message box of the program and reads it.
    MessageBoxSeen WaitForMessageBox() const {
        MessageBoxSeen seen;
        WaitFor([&] { return (seen.box = TopWindowOf(process_.dwProcessId, L"#32770")) != nullptr; });
        if (seen.box == nullptr) return seen;
        seen.title = TextOf(seen.box);
        for (HWND child : ChildrenOf(seen.box)) {
            const LONG style = ::GetWindowLongW(child, GWL_STYLE);
            if ((style & WS_VISIBLE) == 0) continue;
            if (ClassOf(child) == L"Static") {
                if ((style & SS_TYPEMASK) == SS_ICON) {
                    seen.hasIcon = seen.hasIcon || Ask(child, STM_GETICON, 0, 0) != 0;
                } else if (seen.text.size() < TextOf(child).size()) {
                    seen.text = TextOf(child);
                }
            } else if (ClassOf(child) == L"Button") {
                seen.buttons.push_back(::GetDlgCtrlID(child));
            }
        }
        return seen;
    }
    // Presses a button of the box and waits until the box is gone.
    bool Answer(const MessageBoxSeen& seen, int button) const {
        ::PostMessageW(::GetDlgItem(seen.box, button), BM_CLICK, 0, 0);
        return WaitFor([&] { return !::IsWindow(seen.box); });
    }

    // Closes the window as its close box does; the program's exit code.
    DWORD Close() {
        ::PostMessageW(window_, WM_CLOSE, 0, 0);
        DWORD code = 259;
        if (::WaitForSingleObject(process_.hProcess, 20000) == WAIT_OBJECT_0) ::GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// The program, copied alone into a folder of the tree: it writes its
// manifest beside itself.
path InstallProgram(const AppdataTree& tree) {
    const path folder = tree.Root() / "Program";
    test::fs::create_directories(folder);
    const path program = folder / "VozivurOzurora.exe";
    test::fs::copy_file(ZEPHRIX_WINDOW_PROGRAM, program);
    return program;
}

TEST(WindowTest, OptimizeWritesTheChoicesAndTheNextStartShowsThem) {
    AppdataTree tree;
    const path userJs = tree.MakeProfile();
    const path program = InstallProgram(tree);
    {
        RunningProgram run(program);
        ASSERT_NE(run.Window(), nullptr) << "the window did not appear";
        EXPECT_EQ(TextOf(run.Window()), kCaption);

        // Fixed size, caption and system menu, no maximise or minimise box.
        const LONG style = ::GetWindowLongW(run.Window(), GWL_STYLE);
        EXPECT_NE(style & WS_SYSMENU, 0);
        EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0);
        RECT client{};
        ::GetClientRect(run.Window(), &client);
        EXPECT_EQ(client.right - client.left, 640);
        EXPECT_EQ(client.bottom - client.top, 352);

        // The first start: design-time choices.
        EXPECT_TRUE(run.Checked(Control::optSpeedUp, 0));
        for (int k = 0; k < 6; ++k) EXPECT_EQ(run.Checked(Control::chkMiscTweak, k), k == 2 || k == 3) << k;
        EXPECT_TRUE(run.Checked(Control::optMiscTweak, 0));
        EXPECT_EQ(TextOf(run.Find(Control::Label2)), L"0 ms");
        EXPECT_FALSE(run.Enabled(Control::Label2));
        EXPECT_FALSE(run.Enabled(Control::sldMiscTweak));
        EXPECT_TRUE(run.Visible(Control::picMenu, 0));
        EXPECT_FALSE(run.Visible(Control::picMenu, 1)) << "the covered page is hidden";
        EXPECT_FALSE(run.Visible(Control::cmdBackup)) << "no preference file to back up yet";
        EXPECT_FALSE(run.Visible(Control::cmdRestore));

        // The manifest beside the program: 606 bytes, read-only, hidden, system.
        const path manifest = program.parent_path() / "VozivurOzurora.exe.manifest";
        EXPECT_EQ(test::ReadBytes(manifest), ThemeManifestText() + "\r\n");
        EXPECT_EQ(test::fs::file_size(manifest), 606u);
        const DWORD attributes = ::GetFileAttributesW(manifest.c_str());
        const DWORD expected = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE;
        EXPECT_EQ(attributes & expected, expected);

        // Medium by its picture button.
        run.Click(Control::cmdSpeedUp, 1);
        EXPECT_TRUE(run.Checked(Control::optSpeedUp, 1));
        EXPECT_FALSE(run.Checked(Control::optSpeedUp, 0));

        // The tweaks page.
        const HWND tabs = run.Find(Control::TabStrip1);
        Ask(tabs, TCM_SETCURFOCUS, 1, 0);
        EXPECT_EQ(Ask(tabs, TCM_GETCURSEL, 0, 0), 1);
        EXPECT_FALSE(run.Visible(Control::picMenu, 0));
        EXPECT_TRUE(run.Visible(Control::picMenu, 1));

        for (int k : {0, 1, 4, 5}) run.Click(Control::chkMiscTweak, k);
        for (int k = 0; k < 6; ++k) EXPECT_TRUE(run.Checked(Control::chkMiscTweak, k)) << k;
        run.Click(Control::chkMiscTweak, 3);
        EXPECT_FALSE(run.Checked(Control::chkMiscTweak, 3)) << "a click toggles";
        run.Click(Control::chkMiscTweak, 3);

        run.Click(Control::optMiscTweak, 1);
        EXPECT_TRUE(run.Checked(Control::optMiscTweak, 1));
        EXPECT_FALSE(run.Checked(Control::optMiscTweak, 0));
        EXPECT_TRUE(run.Enabled(Control::sldMiscTweak));
        EXPECT_TRUE(run.Enabled(Control::Label2));

        // The slider moved to 250, as the trackbar reports a user's move.
        const HWND slider = run.Find(Control::sldMiscTweak);
        Ask(slider, TBM_SETPOS, TRUE, 250);
        Ask(::GetParent(slider), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 250),
                       reinterpret_cast<LPARAM>(slider));
        EXPECT_EQ(TextOf(run.Find(Control::Label2)), L"250 ms");

        run.PostClick(Control::cmdOptimized);
        const MessageBoxSeen done = run.WaitForMessageBox();
        ASSERT_NE(done.box, nullptr) << "no message after Optimize";
        EXPECT_EQ(done.title, L"Didezuv Zephrix");
        EXPECT_EQ(done.text, L"Your didezuv has been optimized successfuly");
        EXPECT_TRUE(done.hasIcon);
        EXPECT_EQ(done.buttons, std::vector<int>{IDOK});
        ASSERT_TRUE(run.Answer(done, IDOK));

        EXPECT_EQ(test::ReadBytes(userJs), test::ReadBytes(test::DataFile("expected/medium_all_checked_250.js")));
        EXPECT_EQ(run.Close(), 0u);
    }
    {
        // The next start shows what Optimize saved.
        RunningProgram run(program);
        ASSERT_NE(run.Window(), nullptr);
        EXPECT_TRUE(run.Checked(Control::optSpeedUp, 1));
        EXPECT_FALSE(run.Checked(Control::optSpeedUp, 0));
        for (int k = 0; k < 6; ++k) EXPECT_TRUE(run.Checked(Control::chkMiscTweak, k)) << k;
        EXPECT_TRUE(run.Checked(Control::optMiscTweak, 1));
        EXPECT_EQ(Ask(run.Find(Control::sldMiscTweak), TBM_GETPOS, 0, 0), 250);
        EXPECT_EQ(TextOf(run.Find(Control::Label2)), L"250 ms");
        EXPECT_TRUE(run.Enabled(Control::Label2));
        EXPECT_EQ(run.Close(), 0u);
    }
}

// The Tab key follows the layout's tab order over the controls that can take
// the focus: on the page that shows, visible, enabled, and of an option
// group only the selected one, also when Load selected it from code.
TEST(WindowTest, TheTabKeyFollowsTheTabOrder) {
    AppdataTree tree;
    test::WriteBytes(tree.MakeProfile(),
                     "user_pref(\"didezuv.zephrix.misctweak\", 0:1:1:0:1:1:00250);\r\n"
                     "user_pref(\"didezuv.zephrix.speedmode\", 1);");
    RunningProgram run(InstallProgram(tree));
    ASSERT_NE(run.Window(), nullptr);
    struct Stop {
        Control control;
        int index;
    };
    const Stop speedPage[] = {
        {Control::TabStrip1, 0},  {Control::optSpeedUp, 1},   {Control::cmdSpeedUp, 0}, {Control::cmdSpeedUp, 1},
        {Control::cmdSpeedUp, 2}, {Control::cmdOptimized, 0}, {Control::cmdBackup, 0},  {Control::cmdAbout, 0},
        {Control::TabStrip1, 0},
    };
    const Stop tweaksPage[] = {
        {Control::TabStrip1, 0},    {Control::chkMiscTweak, 0}, {Control::chkMiscTweak, 1}, {Control::chkMiscTweak, 2},
        {Control::chkMiscTweak, 3}, {Control::chkMiscTweak, 4}, {Control::cmdOptimized, 0}, {Control::sldMiscTweak, 0},
        {Control::cmdBackup, 0},    {Control::optMiscTweak, 1}, {Control::chkMiscTweak, 5}, {Control::cmdAbout, 0},
        {Control::TabStrip1, 0},
    };
    HWND expected = run.Find(Control::TabStrip1);
    ASSERT_TRUE(WaitFor([&] { return run.Focus() == expected; })) << "the first control of the tab order has the focus";
    // The focus mark shows from the start.
    EXPECT_EQ(Ask(expected, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS, 0);
    // At each stop the control shows that it has the focus: its look
    // changes when the focus comes to it, and again when the focus leaves.
    // The program paints after the focus has moved, so each look is taken
    // only once the change has been seen.
    const auto walk = [&run](const Stop* stops, std::size_t count) {
        std::vector<std::uint32_t> focused = PixelsOf(run.Focus());
        for (std::size_t i = 1; i < count; ++i) {
            const HWND left = run.Focus();
            const HWND next = run.Find(stops[i].control, stops[i].index);
            const std::string name = ui::ControlName(stops[i].control, stops[i].index);
            const std::vector<std::uint32_t> unfocused = PixelsOf(next);
            ::PostMessageW(left, WM_KEYDOWN, VK_TAB, 0);
            EXPECT_TRUE(WaitFor([&] { return run.Focus() == next; })) << "step " << i << ": " << name;
            EXPECT_TRUE(WaitFor([&] { return PixelsOf(left) != focused; }))
                << "no focus mark on " << ui::ControlName(stops[i - 1].control, stops[i - 1].index);
            EXPECT_TRUE(WaitFor([&] { return PixelsOf(next) != unfocused; })) << "no focus mark on " << name;
            focused = PixelsOf(next);
        }
    };
    walk(speedPage, std::size(speedPage));
    ::PostMessageW(run.Focus(), WM_KEYDOWN, VK_RIGHT, 0);  // the tweaks page
    ASSERT_TRUE(WaitFor([&] { return run.Visible(Control::picMenu, 1); }));
    walk(tweaksPage, std::size(tweaksPage));
}

// A key pressed and let go on the control that has the focus, then a wait
// until `done` holds (the keys are posted: the program handles them later).
bool PressKey(const RunningProgram& run, WPARAM key, const std::function<bool()>& done) {
    const HWND focus = run.Focus();
    if (focus == nullptr) return false;
    ::PostMessageW(focus, WM_KEYDOWN, key, 1);
    ::PostMessageW(focus, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
    return WaitFor(done);
}

// Tab until `control` has the focus; false when it never comes.
bool TabTo(const RunningProgram& run, Control control, int index = 0) {
    const HWND target = run.Find(control, index);
    for (int i = 0; i < 30 && run.Focus() != target; ++i) {
        const HWND before = run.Focus();
        if (!PressKey(run, VK_TAB, [&] { return run.Focus() != before; })) return false;
    }
    return run.Focus() == target;
}

// From start, by keyboard alone: Slow, two boxes changed, automatic menus
// after 10 ms, Optimize, the message confirmed with Return.
TEST(WindowTest, AKeyboardOnlyRoadToOptimize) {
    AppdataTree tree;
    const path userJs = tree.MakeProfile();
    RunningProgram run(InstallProgram(tree));
    ASSERT_NE(run.Window(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return run.Focus() == run.Find(Control::TabStrip1); }));

    ASSERT_TRUE(TabTo(run, Control::optSpeedUp, 0));
    ASSERT_TRUE(PressKey(run, VK_RIGHT, [&] { return run.Checked(Control::optSpeedUp, 1); }));
    ASSERT_TRUE(PressKey(run, VK_RIGHT, [&] { return run.Checked(Control::optSpeedUp, 2); }));
    EXPECT_FALSE(run.Checked(Control::optSpeedUp, 0));
    EXPECT_FALSE(run.Checked(Control::optSpeedUp, 1));

    ASSERT_TRUE(TabTo(run, Control::TabStrip1));
    ASSERT_TRUE(PressKey(run, VK_RIGHT, [&] { return run.Visible(Control::picMenu, 1); }));
    EXPECT_FALSE(run.Visible(Control::picMenu, 0));
    ASSERT_TRUE(TabTo(run, Control::chkMiscTweak, 0));
    ASSERT_TRUE(PressKey(run, VK_SPACE, [&] { return run.Checked(Control::chkMiscTweak, 0); }));
    ASSERT_TRUE(TabTo(run, Control::chkMiscTweak, 2));
    ASSERT_TRUE(PressKey(run, VK_SPACE, [&] { return !run.Checked(Control::chkMiscTweak, 2); }));

    ASSERT_TRUE(TabTo(run, Control::optMiscTweak, 0));
    ASSERT_TRUE(PressKey(run, VK_DOWN, [&] { return run.Checked(Control::optMiscTweak, 1); }));
    ASSERT_TRUE(TabTo(run, Control::sldMiscTweak));
    ASSERT_TRUE(PressKey(run, VK_NEXT, [&] { return TextOf(run.Find(Control::Label2)) == L"5 ms"; }));
    ASSERT_TRUE(PressKey(run, VK_NEXT, [&] { return TextOf(run.Find(Control::Label2)) == L"10 ms"; }));

    ASSERT_TRUE(TabTo(run, Control::cmdOptimized));
    ::PostMessageW(run.Focus(), WM_KEYDOWN, VK_RETURN, 1);
    const MessageBoxSeen done = run.WaitForMessageBox();
    ASSERT_NE(done.box, nullptr) << "no message after Optimize";
    EXPECT_EQ(done.text, L"Your didezuv has been optimized successfuly");
    ASSERT_TRUE(WaitFor([&] { return run.Focus() != nullptr && ::IsChild(done.box, run.Focus()); }));
    ::PostMessageW(run.Focus(), WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageW(run.Focus(), WM_KEYUP, VK_RETURN, 1 | (1u << 30) | (1u << 31));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(done.box); })) << "Return did not close the message";

    EXPECT_EQ(test::ReadBytes(userJs), test::ReadBytes(test::DataFile("expected/slow_two_changed_10.js")));
    EXPECT_EQ(run.Close(), 0u);
}

// Modifier keys held down as the program sees them: this thread shares the
// program's input state while the object lives, and sets the keys in it.
class HeldModifiers {
public:
    HeldModifiers(const RunningProgram& run, std::vector<int> keys)
        : attached_(::AttachThreadInput(::GetCurrentThreadId(), run.ThreadId(), TRUE) != 0),
          run_(run),
          keys_(std::move(keys)) {
        Set(keys_, 0x80);
    }
    ~HeldModifiers() {
        Set(keys_, 0);
        if (attached_) ::AttachThreadInput(::GetCurrentThreadId(), run_.ThreadId(), FALSE);
    }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;
    bool Attached() const { return attached_; }

private:
    static void Set(const std::vector<int>& keys, BYTE state) {
        BYTE table[256] = {};
        ::GetKeyboardState(table);
        for (const int key : keys) table[key] = state;
        ::SetKeyboardState(table);
    }
    bool attached_;
    const RunningProgram& run_;
    std::vector<int> keys_;
};

// Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab and
// Ctrl+Page Up back, round from the last to the first, whichever control has
// the focus; the switch is the tab strip's (Form1's page switch runs). A
// control of the page that goes away hands the focus to the tabs; Page Down
// with Ctrl does not move the slider.
TEST(WindowTest, CtrlTabAndCtrlPageDownSwitchThePages) {
    AppdataTree tree;
    test::WriteBytes(tree.MakeProfile(),
                     "user_pref(\"didezuv.zephrix.misctweak\", 0:1:1:0:1:1:00250);\r\n"
                     "user_pref(\"didezuv.zephrix.speedmode\", 1);");
    RunningProgram run(InstallProgram(tree));
    ASSERT_NE(run.Window(), nullptr);
    const HWND tabs = run.Find(Control::TabStrip1);
    ASSERT_TRUE(WaitFor([&] { return run.Focus() == tabs; }));
    const auto onPage = [&run](int page) {
        return run.Visible(Control::picMenu, page) && !run.Visible(Control::picMenu, 1 - page) &&
               Ask(run.Find(Control::TabStrip1), TCM_GETCURSEL, 0, 0) == page;
    };
    struct Step {
        bool shift;
        WPARAM key;
        int page;  // the page that shows after it
    };
    const Step steps[] = {
        {false, VK_TAB, 1}, {false, VK_TAB, 0},  // round again
        {true, VK_TAB, 1},  {true, VK_TAB, 0},  {false, VK_NEXT, 1}, {false, VK_PRIOR, 0}, {false, VK_PRIOR, 1},
    };
    for (const Step& step : steps) {
        const HeldModifiers held(run, step.shift ? std::vector<int>{VK_CONTROL, VK_SHIFT} : std::vector<int>{VK_CONTROL});
        ASSERT_TRUE(held.Attached());
        EXPECT_TRUE(PressKey(run, step.key, [&] { return onPage(step.page); }))
            << "key " << step.key << " to page " << step.page + 1;
    }
    EXPECT_EQ(run.Focus(), tabs) << "the tabs keep the focus";

    // From the slider on the tweaks page: back to the speed page, the focus
    // on the tabs, the slider where it was.
    ASSERT_TRUE(onPage(1));
    ASSERT_TRUE(TabTo(run, Control::sldMiscTweak));
    {
        const HeldModifiers held(run, {VK_CONTROL});
        EXPECT_TRUE(PressKey(run, VK_NEXT, [&] { return onPage(0); }));
    }
    EXPECT_EQ(Ask(run.Find(Control::sldMiscTweak), TBM_GETPOS, 0, 0), 250);
    EXPECT_EQ(TextOf(run.Find(Control::Label2)), L"250 ms");
    EXPECT_EQ(run.Focus(), tabs);
    // A plain Tab still walks the controls.
    EXPECT_TRUE(PressKey(run, VK_TAB, [&] { return run.Focus() == run.Find(Control::optSpeedUp, 1); }));
    EXPECT_TRUE(onPage(0));
    EXPECT_EQ(run.Close(), 0u);
}

// Space on the focused Backup button: Restore takes its place and the focus
// with it, so that the keyboard goes on from there (Return restores).
TEST(WindowTest, AfterABackupByKeyboardTheFocusIsOnRestore) {
    AppdataTree tree;
    const path userJs = tree.MakeProfile();
    const std::string original = "user_pref(\"browser.blink_allowed\", true);\r\n";
    test::WriteBytes(userJs, original);
    RunningProgram run(InstallProgram(tree));
    ASSERT_NE(run.Window(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return run.Focus() != nullptr; }));
    ASSERT_TRUE(TabTo(run, Control::cmdBackup));
    const HWND restore = run.Find(Control::cmdRestore);
    ASSERT_TRUE(PressKey(run, VK_SPACE, [&] { return run.Visible(Control::cmdRestore); }));
    EXPECT_FALSE(run.Visible(Control::cmdBackup));
    EXPECT_EQ(test::ReadBytes(userJs.parent_path() / "user.def"), original);
    EXPECT_TRUE(WaitFor([&] { return run.Focus() == restore; })) << "the focus is on Restore";
    EXPECT_EQ(Ask(restore, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS, 0) << "with its focus mark";

    // (The program's own: the restore keeps no copy of it.)
    test::WriteBytes(userJs, "user_pref(\"didezuv.zephrix.speedmode\", 1);\r\n");
    ::PostMessageW(run.Focus(), WM_KEYDOWN, VK_RETURN, 1);
    const MessageBoxSeen restored = run.WaitForMessageBox();
    ASSERT_NE(restored.box, nullptr) << "Return on Restore restores";
    EXPECT_EQ(restored.text, L"Your settings has been restored successfuly");
    ASSERT_TRUE(run.Answer(restored, IDOK));
    EXPECT_EQ(test::ReadBytes(userJs), original);
    EXPECT_EQ(run.Close(), 0u);
}

TEST(WindowTest, BackupThenRestorePutsTheSavedFileBack) {
    AppdataTree tree;
    const path userJs = tree.MakeProfile();
    const std::string original = "user_pref(\"browser.blink_allowed\", true);\r\n";
    test::WriteBytes(userJs, original);
    const path userDef = userJs.parent_path() / "user.def";
    const path program = InstallProgram(tree);

    RunningProgram run(program);
    ASSERT_NE(run.Window(), nullptr);
    ASSERT_TRUE(run.Visible(Control::cmdBackup)) << "a preference file and no backup";
    EXPECT_FALSE(run.Visible(Control::cmdRestore));

    run.Click(Control::cmdBackup);
    EXPECT_EQ(test::ReadBytes(userDef), original);
    EXPECT_FALSE(run.Visible(Control::cmdBackup));
    EXPECT_TRUE(run.Visible(Control::cmdRestore));

    test::WriteBytes(userJs, "user_pref(\"didezuv.zephrix.speedmode\", 1);\r\n");
    run.PostClick(Control::cmdRestore);
    const MessageBoxSeen restored = run.WaitForMessageBox();
    ASSERT_NE(restored.box, nullptr);
    EXPECT_EQ(restored.title, L"Didezuv Zephrix");
    EXPECT_EQ(restored.text, L"Your settings has been restored successfuly");
    EXPECT_FALSE(restored.hasIcon) << "style 0: no icon";
    EXPECT_EQ(restored.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(run.Answer(restored, IDOK));
    EXPECT_EQ(test::ReadBytes(userJs), original);
    EXPECT_EQ(test::ReadBytes(userDef), original);
    EXPECT_EQ(run.Close(), 0u);
}

// A user.js of the user's own: the first Optimize keeps it as user.def, says
// so, and Restore takes Backup's place at once. A restore then shows the
// restored file's choices.
TEST(WindowTest, TheFirstOptimizeKeepsTheOriginalAndARestoreShowsItsChoices) {
    AppdataTree tree;
    const path userJs = tree.MakeProfile();
    const std::string original = "user_pref(\"browser.blink_allowed\", true);\r\n";
    test::WriteBytes(userJs, original);
    const path userDef = userJs.parent_path() / "user.def";
    RunningProgram run(InstallProgram(tree));
    ASSERT_NE(run.Window(), nullptr);
    ASSERT_TRUE(run.Visible(Control::cmdBackup));
    run.Click(Control::cmdSpeedUp, 2);
    run.PostClick(Control::cmdOptimized);
    const MessageBoxSeen kept = run.WaitForMessageBox();
    ASSERT_NE(kept.box, nullptr);
    EXPECT_EQ(kept.text.rfind(L"Your own user.js", 0), 0u);
    ASSERT_TRUE(run.Answer(kept, IDOK));
    const MessageBoxSeen optimized = run.WaitForMessageBox();
    ASSERT_NE(optimized.box, nullptr);
    EXPECT_EQ(optimized.text, L"Your didezuv has been optimized successfuly");
    ASSERT_TRUE(run.Answer(optimized, IDOK));
    EXPECT_EQ(test::ReadBytes(userDef), original);
    EXPECT_FALSE(run.Visible(Control::cmdBackup));
    EXPECT_TRUE(run.Visible(Control::cmdRestore));

    // The restore brings the user's own file back, and with it the window's
    // first-start choices (the file holds none of ours): Fast, not Slow.
    run.PostClick(Control::cmdRestore);
    const MessageBoxSeen restored = run.WaitForMessageBox();
    ASSERT_NE(restored.box, nullptr);
    EXPECT_EQ(restored.text, L"Your settings has been restored successfuly");
    ASSERT_TRUE(run.Answer(restored, IDOK));
    EXPECT_EQ(test::ReadBytes(userJs), original);
    EXPECT_TRUE(WaitFor([&] { return run.Checked(Control::optSpeedUp, 0); }));
    EXPECT_FALSE(run.Checked(Control::optSpeedUp, 2));
    EXPECT_EQ(run.Close(), 0u);
}

// A user.def with the read-only, hidden or system attribute is a backup like
// any other: the window offers Restore, not Backup, and Restore puts it back
// and leaves it as it was.
TEST(WindowTest, AUserDefWithAnyAttributeIsOfferedForRestore) {
    for (const DWORD attribute : {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        SCOPED_TRACE(attribute);
        AppdataTree tree;
        const path userJs = tree.MakeProfile();
        const path userDef = userJs.parent_path() / "user.def";
        const std::string saved = "user_pref(\"browser.blink_allowed\", true);\r\n";
        // The program's own: the restore keeps no copy of it.
        test::WriteBytes(userJs, "user_pref(\"didezuv.zephrix.speedmode\", 1);\r\n");
        test::WriteBytes(userDef, saved);
        ASSERT_TRUE(::SetFileAttributesW(userDef.c_str(), attribute));
        {
            RunningProgram run(InstallProgram(tree));
            ASSERT_NE(run.Window(), nullptr);
            EXPECT_TRUE(run.Visible(Control::cmdRestore));
            EXPECT_FALSE(run.Visible(Control::cmdBackup));
            run.PostClick(Control::cmdRestore);
            const MessageBoxSeen restored = run.WaitForMessageBox();
            ASSERT_NE(restored.box, nullptr);
            EXPECT_EQ(restored.text, L"Your settings has been restored successfuly");
            ASSERT_TRUE(run.Answer(restored, IDOK));
            EXPECT_EQ(test::ReadBytes(userJs), saved);
            EXPECT_EQ(test::ReadBytes(userDef), saved);
            EXPECT_NE(::GetFileAttributesW(userDef.c_str()) & attribute, 0u);
            EXPECT_EQ(run.Close(), 0u);
        }
        ::SetFileAttributesW(userDef.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// Didezuv runs with the profile (this test keeps its parent.lock open with no
// sharing): Optimize warns with Retry and Cancel; Cancel writes nothing, Retry
// once Didezuv has ended writes. The user's own user.js is kept as user.def
// and a box of its own says so before the Optimize message.
TEST(WindowTest, ARunningDidezuvIsWarnedAboutAndRetryWritesOnceItEnded) {
    AppdataTree tree;
    const path userJs = tree.MakeProfile();
    const std::string own = "user_pref(\"browser.startup.homepage\", \"about:blank\");\r\n";
    test::WriteBytes(userJs, own);
    const path program = InstallProgram(tree);
    std::optional<test::HeldProfileLock> running(std::in_place, userJs.parent_path());
    ASSERT_TRUE(running->Held());
    RunningProgram run(program);
    ASSERT_NE(run.Window(), nullptr);

    const auto expectRunningWarning = [](const MessageBoxSeen& warning) {
        EXPECT_EQ(warning.title, L"Didezuv Zephrix");
        EXPECT_NE(warning.text.find(L"Didezuv is running"), std::wstring::npos);
        EXPECT_TRUE(warning.hasIcon);
        std::vector<int> buttons = warning.buttons;
        std::sort(buttons.begin(), buttons.end());
        EXPECT_EQ(buttons, (std::vector<int>{IDCANCEL, IDRETRY}));
    };
    run.PostClick(Control::cmdOptimized);
    const MessageBoxSeen first = run.WaitForMessageBox();
    ASSERT_NE(first.box, nullptr);
    expectRunningWarning(first);
    ASSERT_TRUE(run.Answer(first, IDCANCEL));
    EXPECT_EQ(test::ReadBytes(userJs), own);

    run.PostClick(Control::cmdOptimized);
    const MessageBoxSeen second = run.WaitForMessageBox();
    ASSERT_NE(second.box, nullptr);
    expectRunningWarning(second);
    running.reset();  // Didezuv is closed
    ASSERT_TRUE(run.Answer(second, IDRETRY));
    const MessageBoxSeen kept = run.WaitForMessageBox();
    ASSERT_NE(kept.box, nullptr);
    EXPECT_EQ(kept.text.rfind(L"Your own user.js", 0), 0u);
    // One sentence on three single-spaced lines, the path on the middle one.
    EXPECT_EQ(std::count(kept.text.begin(), kept.text.end(), L'\n'), 2) << platform::Utf8(kept.text);
    EXPECT_NE(kept.text.find(L"\n" + (userJs.parent_path() / "user.def").wstring() + L"\n"), std::wstring::npos);
    ASSERT_TRUE(run.Answer(kept, IDOK));
    const MessageBoxSeen done = run.WaitForMessageBox();
    ASSERT_NE(done.box, nullptr);
    EXPECT_EQ(done.text, L"Your didezuv has been optimized successfuly");
    ASSERT_TRUE(run.Answer(done, IDOK));
    EXPECT_EQ(test::ReadBytes(userJs.parent_path() / "user.def"), own);
    EXPECT_EQ(test::ReadBytes(userJs), test::ReadBytes(test::DataFile("expected/fast_design_time.js")));
    EXPECT_EQ(run.Close(), 0u);
}

// A profile that profiles.ini records with IsRelative=0 and its whole path.
TEST(WindowTest, AProfileRecordedWithItsWholePathIsWrittenThere) {
    AppdataTree tree;
    tree.MakeProfile();
    const path chosen = tree.Root() / "Chosen profile";
    test::fs::create_directories(chosen);
    tree.WriteProfilesIni("[Profile0]\r\nName=mine\r\nIsRelative=0\r\nPath=" + chosen.string() + "\r\n");
    const path program = InstallProgram(tree);
    RunningProgram run(program);
    ASSERT_NE(run.Window(), nullptr);
    run.PostClick(Control::cmdOptimized);
    const MessageBoxSeen done = run.WaitForMessageBox();
    ASSERT_NE(done.box, nullptr);
    EXPECT_EQ(done.text, L"Your didezuv has been optimized successfuly");
    ASSERT_TRUE(run.Answer(done, IDOK));
    EXPECT_EQ(test::ReadBytes(chosen / "user.js"), test::ReadBytes(test::DataFile("expected/fast_design_time.js")));
    EXPECT_EQ(run.Close(), 0u);
}

TEST(WindowTest, OptimizeWithoutAProfileWarnsAndWritesNothing) {
    AppdataTree tree;
    const path program = InstallProgram(tree);
    RunningProgram run(program);
    ASSERT_NE(run.Window(), nullptr) << "the window loads without a Didezuv installation";
    EXPECT_TRUE(run.Checked(Control::optSpeedUp, 0));

    run.PostClick(Control::cmdOptimized);
    const MessageBoxSeen warning = run.WaitForMessageBox();
    ASSERT_NE(warning.box, nullptr);
    EXPECT_EQ(warning.text.rfind(L"Didezuv was not optimized.", 0), 0u) << warning.text;
    EXPECT_TRUE(warning.hasIcon);
    ASSERT_TRUE(run.Answer(warning, IDOK));
    EXPECT_FALSE(test::fs::exists(tree.DidezuvFolder()));
    EXPECT_EQ(run.Close(), 0u);
}

// A preference file the window cannot read (here a folder in its place): a
// warning names it once the window shows, and Optimize asks before it writes
// over it; No leaves it alone.
TEST(WindowTest, SavedChoicesThatCannotBeReadAreReportedAndOptimizeAsks) {
    AppdataTree tree;
    const path userJs = tree.MakeProfile();
    test::fs::create_directory(userJs);
    const path program = InstallProgram(tree);
    RunningProgram run(program);
    ASSERT_NE(run.Window(), nullptr);
    const MessageBoxSeen warning = run.WaitForMessageBox();
    ASSERT_NE(warning.box, nullptr);
    EXPECT_EQ(warning.title, L"Didezuv Zephrix");
    EXPECT_EQ(warning.text.rfind(L"The saved choices could not be read", 0), 0u) << warning.text;
    EXPECT_NE(warning.text.find(userJs.wstring()), std::wstring::npos) << warning.text;
    EXPECT_TRUE(warning.hasIcon);
    EXPECT_EQ(warning.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(run.Answer(warning, IDOK));

    run.PostClick(Control::cmdOptimized);
    const MessageBoxSeen question = run.WaitForMessageBox();
    ASSERT_NE(question.box, nullptr);
    EXPECT_NE(question.text.find(L"Do you want to write over it?"), std::wstring::npos) << question.text;
    std::vector<int> buttons = question.buttons;
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<int>{IDYES, IDNO}));
    ASSERT_TRUE(run.Answer(question, IDNO));
    EXPECT_TRUE(test::fs::is_directory(userJs));
    EXPECT_EQ(run.Close(), 0u);
}

}  // namespace
}  // namespace zephrix
