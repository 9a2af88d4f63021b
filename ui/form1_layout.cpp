#include "ui/form1_layout.h"

#include <array>

namespace zephrix::ui {

namespace {

using C = Control;
using K = ControlKind;
using P = Picture;

constexpr ControlLayout Row(C control, int index, K kind, C container, int containerIndex, std::string_view caption,
                            int left, int top, int width, int height, int tabOrder) {
    return ControlLayout{control, index, kind, container, containerIndex, caption, left, top, width, height, tabOrder};
}

constexpr ControlLayout Hidden(ControlLayout row) {
    row.visible = false;
    return row;
}
constexpr ControlLayout Disabled(ControlLayout row) {
    row.enabled = false;
    return row;
}
constexpr ControlLayout Selected(ControlLayout row) {
    row.selected = true;
    return row;
}
constexpr ControlLayout BoldDarkRed(ControlLayout row) {
    row.boldDarkRed = true;
    return row;
}
constexpr ControlLayout RightAligned(ControlLayout row) {
    row.rightAligned = true;
    return row;
}
constexpr ControlLayout WithPicture(ControlLayout row, Picture picture) {
    row.picture = picture;
    return row;
}

constexpr std::array kLayout{
    // The window's client area.
    Row(C::cmdAbout, 0, K::CommandButton, C::Form1, 0, "?", 9120, 1560, 375, 375, 28),
    Hidden(Row(C::cmdBackup, 0, K::CommandButton, C::Form1, 0, "Backup Original Didezuv Settings (Recommended)", 4440,
               1560, 3855, 375, 19)),
    Hidden(Row(C::cmdRestore, 0, K::CommandButton, C::Form1, 0, "Restore to Original Didezuv Settings", 4440, 1560,
               3855, 375, 20)),
    Row(C::cmdOptimized, 0, K::CommandButton, C::Form1, 0, "Optimize >>", 8040, 4440, 1215, 495, 17),
    Row(C::picMenu, 0, K::Panel, C::Form1, 0, "", 240, 2040, 9135, 3015, 1),
    Row(C::picMenu, 1, K::Panel, C::Form1, 0, "", 240, 2040, 9135, 3015, 2),
    Row(C::TabStrip1, 0, K::TabStrip, C::Form1, 0, "", 120, 1680, 9375, 3495, 0),
    WithPicture(Row(C::Image2, 0, K::Image, C::Form1, 0, "", 5160, 360, 975, 975, kNoTabStop), P::Gauge),
    WithPicture(Row(C::Image1, 0, K::Image, C::Form1, 0, "", 5760, 360, 975, 975, kNoTabStop), P::GaugeAlternate),
    WithPicture(Row(C::imgDidezuv, 0, K::Image, C::Form1, 0, "", 3240, 360, 855, 855, kNoTabStop), P::DidezuvLogo),

    // The speed page.
    WithPicture(Row(C::cmdSpeedUp, 2, K::GraphicalButton, C::picMenu, 0, "", 6600, 480, 1815, 855, 9), P::Slow),
    WithPicture(Row(C::cmdSpeedUp, 1, K::GraphicalButton, C::picMenu, 0, "", 3480, 480, 1815, 855, 8), P::Medium),
    WithPicture(Row(C::cmdSpeedUp, 0, K::GraphicalButton, C::picMenu, 0, "", 360, 480, 1815, 855, 7), P::Fast),
    Row(C::optSpeedUp, 2, K::OptionButton, C::picMenu, 0, "Slow (analog 57 Kbps modem or slower)", 6600, 1440, 2175,
        735, 6),
    Row(C::optSpeedUp, 1, K::OptionButton, C::picMenu, 0,
        "Medium (Up to 512 Kbps, like slower DSL / Cable connections or double line ISDN connections.)", 3480, 1440,
        2895, 735, 5),
    Selected(Row(C::optSpeedUp, 0, K::OptionButton, C::picMenu, 0,
                 "Fast (512 Kbps and Up, like DSL, cable or a better connection)", 360, 1440, 2895, 735, 4)),
    Row(C::fraSpeedUp, 0, K::Frame, C::picMenu, 0, "Select Your Internet Speed mode", 120, 120, 8895, 2175, 3),
    BoldDarkRed(Row(C::Label1, 0, K::Label, C::picMenu, 0,
                    "Important: Before using this tool, you must to close your Didezuv first. If you have chosen one "
                    "of internet speed modes, you could have clicked 'Optimize' button to take effects.",
                    120, 2400, 7695, 495, 16)),

    // The tweaks page.
    Row(C::chkMiscTweak, 5, K::CheckBox, C::picMenu, 1, "Optimize didezuv memory usage", 240, 2040, 4095, 255, 26),
    Row(C::optMiscTweak, 1, K::OptionButton, C::picMenu, 1, "Open menus automalically after indicated delay", 4680, 840,
        3975, 255, 22),
    Selected(Row(C::optMiscTweak, 0, K::OptionButton, C::picMenu, 1, "Open menus only via mouse click", 4680, 480, 3975,
                 255, 21)),
    Row(C::chkMiscTweak, 4, K::CheckBox, C::picMenu, 1, "Enable caching  over secure connection (SSL)", 240, 1680,
        4095, 255, 14),
    Selected(Row(C::chkMiscTweak, 3, K::CheckBox, C::picMenu, 1, "Show button 'Load Address'", 240, 1320, 4095, 255,
                 13)),
    Selected(Row(C::chkMiscTweak, 2, K::CheckBox, C::picMenu, 1, "Automatically complete addresses in the address bar",
                 240, 960, 4095, 255, 12)),
    Row(C::chkMiscTweak, 1, K::CheckBox, C::picMenu, 1, "Show error message as web page", 240, 600, 4095, 255, 11),
    Row(C::chkMiscTweak, 0, K::CheckBox, C::picMenu, 1, "Disable blinking text", 240, 240, 4095, 255, 10),
    Row(C::sldMiscTweak, 0, K::Slider, C::picMenu, 1, "", 5040, 1200, 3135, 315, 18),
    Row(C::fraMiscTweak, 0, K::Frame, C::picMenu, 1, "Menu speed", 4440, 120, 4455, 1935, 15),
    BoldDarkRed(Row(C::Label5, 0, K::Label, C::picMenu, 1, "Click 'Optimize' button to take effects", 240, 2520, 7335,
                    255, 27)),

    // Inside the frame fraMiscTweak.
    RightAligned(Disabled(Row(C::Label2, 0, K::Label, C::fraMiscTweak, 0, "0 ms", 1920, 1560, 615, 255, 25))),
    Disabled(Row(C::Label4, 0, K::Label, C::fraMiscTweak, 0, "Slow", 3720, 1080, 495, 255, 24)),
    Disabled(Row(C::Label3, 0, K::Label, C::fraMiscTweak, 0, "Fast", 240, 1080, 615, 255, 23)),
};

}  // namespace

std::span<const ControlLayout> Form1Layout() { return kLayout; }

const ControlLayout* FindLayout(Control control, int index) {
    for (const ControlLayout& row : kLayout) {
        if (row.control == control && row.index == index) return &row;
    }
    return nullptr;
}

std::string_view AccessibleName(Control control, int index) {
    switch (control) {
        case Control::cmdSpeedUp:
            // Each picture stands for the speed mode of its column.
            switch (index) {
                case 0: return "Fast";
                case 1: return "Medium";
                case 2: return "Slow";
                default: return {};
            }
        case Control::cmdAbout: return "About Didezuv Zephrix";
        // Named after the frame it lies in.
        case Control::sldMiscTweak: return "Menu speed";
        default: return {};
    }
}

}  // namespace zephrix::ui
