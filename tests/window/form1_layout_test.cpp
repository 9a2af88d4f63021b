// The window's layout table against the window as it is specified, control by
// control: the one place where the tests spell the layout out. The views'
// tests check that each view builds what this table says.

#include "ui/form1_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/form1.h"

namespace zephrix::ui {
namespace {

// Each row is one control as specified. The last three members have defaults, so a row spells out
// only the flags that differ from them: for example, cmdBackup's trailing false makes it
// invisible.
struct Expected {
    const char* name;  // ControlName
    ControlKind kind;
    const char* container;
    const char* caption;
    int left, top, width, height;  // twips
    int tabOrder;                  // kNoTabStop: none
    bool visible = true;
    bool enabled = true;
    bool selected = false;
};

// Short names for the kinds the table uses most often.
constexpr ControlKind kCommand = ControlKind::CommandButton;
constexpr ControlKind kGraphical = ControlKind::GraphicalButton;
constexpr ControlKind kOption = ControlKind::OptionButton;
constexpr ControlKind kCheck = ControlKind::CheckBox;

// In each container from the top of the stacking order down.
const Expected kWindow[] = {
    {"cmdAbout", kCommand, "Form1", "?", 9120, 1560, 375, 375, 28},
    {"cmdBackup", kCommand, "Form1", "Backup Original Didezuv Settings (Recommended)", 4440, 1560, 3855, 375, 19,
     false},
    {"cmdRestore", kCommand, "Form1", "Restore to Original Didezuv Settings", 4440, 1560, 3855, 375, 20, false},
    {"cmdOptimized", kCommand, "Form1", "Optimize >>", 8040, 4440, 1215, 495, 17},
    {"picMenu(0)", ControlKind::Panel, "Form1", "", 240, 2040, 9135, 3015, 1},
    {"picMenu(1)", ControlKind::Panel, "Form1", "", 240, 2040, 9135, 3015, 2},
    {"TabStrip1", ControlKind::TabStrip, "Form1", "", 120, 1680, 9375, 3495, 0},
    {"Image2", ControlKind::Image, "Form1", "", 5160, 360, 975, 975, kNoTabStop},
    {"Image1", ControlKind::Image, "Form1", "", 5760, 360, 975, 975, kNoTabStop},
    {"imgDidezuv", ControlKind::Image, "Form1", "", 3240, 360, 855, 855, kNoTabStop},

    {"cmdSpeedUp(2)", kGraphical, "picMenu(0)", "", 6600, 480, 1815, 855, 9},
    {"cmdSpeedUp(1)", kGraphical, "picMenu(0)", "", 3480, 480, 1815, 855, 8},
    {"cmdSpeedUp(0)", kGraphical, "picMenu(0)", "", 360, 480, 1815, 855, 7},
    {"optSpeedUp(2)", kOption, "picMenu(0)", "Slow (analog 57 Kbps modem or slower)", 6600, 1440, 2175, 735, 6},
    {"optSpeedUp(1)", kOption, "picMenu(0)",
     "Medium (Up to 512 Kbps, like slower DSL / Cable connections or double line ISDN connections.)", 3480, 1440, 2895,
     735, 5},
    {"optSpeedUp(0)", kOption, "picMenu(0)", "Fast (512 Kbps and Up, like DSL, cable or a better connection)", 360,
     1440, 2895, 735, 4, true, true, true},
    {"fraSpeedUp", ControlKind::Frame, "picMenu(0)", "Select Your Internet Speed mode", 120, 120, 8895, 2175, 3},
    {"Label1", ControlKind::Label, "picMenu(0)",
     "Important: Before using this tool, you must to close your Didezuv first. If you have chosen one of internet "
     "speed modes, you could have clicked 'Optimize' button to take effects.",
     120, 2400, 7695, 495, 16},

    {"chkMiscTweak(5)", kCheck, "picMenu(1)", "Optimize didezuv memory usage", 240, 2040, 4095, 255, 26},
    {"optMiscTweak(1)", kOption, "picMenu(1)", "Open menus automalically after indicated delay", 4680, 840, 3975, 255,
     22},
    {"optMiscTweak(0)", kOption, "picMenu(1)", "Open menus only via mouse click", 4680, 480, 3975, 255, 21, true, true,
     true},
    {"chkMiscTweak(4)", kCheck, "picMenu(1)", "Enable caching  over secure connection (SSL)", 240, 1680, 4095, 255, 14},
    {"chkMiscTweak(3)", kCheck, "picMenu(1)", "Show button 'Load Address'", 240, 1320, 4095, 255, 13, true, true, true},
    {"chkMiscTweak(2)", kCheck, "picMenu(1)", "Automatically complete addresses in the address bar", 240, 960, 4095,
     255, 12, true, true, true},
    {"chkMiscTweak(1)", kCheck, "picMenu(1)", "Show error message as web page", 240, 600, 4095, 255, 11},
    {"chkMiscTweak(0)", kCheck, "picMenu(1)", "Disable blinking text", 240, 240, 4095, 255, 10},
    {"sldMiscTweak", ControlKind::Slider, "picMenu(1)", "", 5040, 1200, 3135, 315, 18},
    {"fraMiscTweak", ControlKind::Frame, "picMenu(1)", "Menu speed", 4440, 120, 4455, 1935, 15},
    {"Label5", ControlKind::Label, "picMenu(1)", "Click 'Optimize' button to take effects", 240, 2520, 7335, 255, 27},

    {"Label2", ControlKind::Label, "fraMiscTweak", "0 ms", 1920, 1560, 615, 255, 25, true, false},
    {"Label4", ControlKind::Label, "fraMiscTweak", "Slow", 3720, 1080, 495, 255, 24, true, false},
    {"Label3", ControlKind::Label, "fraMiscTweak", "Fast", 240, 1080, 615, 255, 23, true, false},
};

// The rows are compared by position, so the table's order is part of what is tested, namely the
// stacking order within each container. Moving a row fails the test even if its fields are right.
TEST(Form1LayoutTest, EveryControlAsSpecifiedInStackingOrder) {
    const auto layout = Form1Layout();
    // ASSERT stops the test on a size mismatch, so the loop never reads past the end of kWindow.
    ASSERT_EQ(layout.size(), std::size(kWindow));
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const ControlLayout& row = layout[i];
        const Expected& expected = kWindow[i];
        // Every failure below names the control it belongs to.
        SCOPED_TRACE(expected.name);
        // Controls and containers are compared by their printed names, such as "picMenu(1)" or
        // "Form1", rather than by enum values.
        EXPECT_EQ(ControlName(row.control, row.index), expected.name);
        EXPECT_EQ(row.kind, expected.kind);
        EXPECT_EQ(ControlName(row.container, row.containerIndex), expected.container);
        EXPECT_EQ(row.caption, expected.caption);
        EXPECT_EQ(row.left, expected.left);
        EXPECT_EQ(row.top, expected.top);
        EXPECT_EQ(row.width, expected.width);
        EXPECT_EQ(row.height, expected.height);
        EXPECT_EQ(row.tabOrder, expected.tabOrder);
        // The table shows that cmdBackup and cmdRestore share one position and both start hidden.
        // Labels 2 to 4 start disabled. Checkboxes 2 and 3 and options optSpeedUp(0) and
        // optMiscTweak(0) start selected.
        EXPECT_EQ(row.visible, expected.visible);
        EXPECT_EQ(row.enabled, expected.enabled);
        EXPECT_EQ(row.selected, expected.selected);
        // Copied to a std::string so that == compares text and not pointers.
        const std::string name = expected.name;
        // The table has no column for these two flags, so the test names the only rows that may
        // have them. Bold dark red belongs to Label1 and Label5 alone, right alignment belongs to
        // Label2 alone, and every other row must have both flags false.
        EXPECT_EQ(row.boldDarkRed, name == "Label1" || name == "Label5");
        EXPECT_EQ(row.rightAligned, name == "Label2");
    }
}

}  // namespace
}  // namespace zephrix::ui
