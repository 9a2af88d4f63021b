/*
 * Holds the window's design-time controls in one constexpr table and answers the views' lookups
 * into it. Row fills the positional fields, and each modifier returns a copy with one flag or the
 * picture changed, so modifiers nest, as in RightAligned(Disabled(Row(...))). Form1Layout,
 * FindLayout and AccessibleName all read the same static rows, so the spans and pointers they hand
 * out stay valid for the whole run.
 */
#include "ui/form1_layout.h"

#include <array>

namespace zephrix::ui {

namespace {

// Arguments follow ControlLayout's field order; visible and enabled stay true, the other flags
// false, and the picture None.
constexpr ControlLayout Row(Control control, int index, ControlKind kind, Control container, int containerIndex,
                            std::string_view caption, int left, int top, int width, int height, int tabOrder) {
    return ControlLayout{control, index, kind, container, containerIndex, caption, left, top, width, height, tabOrder};
}

// Takes the row by value, so a modifier never changes the row it wraps and modifiers can be
// stacked in any order.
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

// Element type and count are deduced from the rows. Row order within a container is the stacking
// order, top first, so moving a row changes which control covers another; the last argument sets
// the tab order instead. The two picMenu pages lie above TabStrip1 because they are listed first,
// and cmdBackup and cmdRestore start hidden on one rectangle. In pixels, cmdAbout at 9120, 1560
// and 375 square becomes 608, 104 and 25 square.
constexpr std::array kLayout{
    // The window's client area.
    Row(Control::cmdAbout, 0, ControlKind::CommandButton, Control::Form1, 0, "?", 9120, 1560, 375, 375, 28),
    Hidden(Row(Control::cmdBackup, 0, ControlKind::CommandButton, Control::Form1, 0,
               "Backup Original Didezuv Settings (Recommended)", 4440, 1560, 3855, 375, 19)),
    Hidden(Row(Control::cmdRestore, 0, ControlKind::CommandButton, Control::Form1, 0,
               "Restore to Original Didezuv Settings", 4440, 1560, 3855, 375, 20)),
    Row(Control::cmdOptimized, 0, ControlKind::CommandButton, Control::Form1, 0, "Optimize >>", 8040, 4440, 1215, 495,
        17),
    Row(Control::picMenu, 0, ControlKind::Panel, Control::Form1, 0, "", 240, 2040, 9135, 3015, 1),
    Row(Control::picMenu, 1, ControlKind::Panel, Control::Form1, 0, "", 240, 2040, 9135, 3015, 2),
    Row(Control::TabStrip1, 0, ControlKind::TabStrip, Control::Form1, 0, "", 120, 1680, 9375, 3495, 0),
    WithPicture(Row(Control::Image2, 0, ControlKind::Image, Control::Form1, 0, "", 5160, 360, 975, 975, kNoTabStop),
                    Picture::Gauge),
    WithPicture(Row(Control::Image1, 0, ControlKind::Image, Control::Form1, 0, "", 5760, 360, 975, 975, kNoTabStop),
                    Picture::GaugeAlternate),
    WithPicture(Row(Control::imgDidezuv, 0, ControlKind::Image, Control::Form1, 0, "", 3240, 360, 855, 855, kNoTabStop),
                    Picture::DidezuvLogo),

    // The speed page.
    WithPicture(Row(Control::cmdSpeedUp, 2, ControlKind::GraphicalButton, Control::picMenu, 0, "", 6600, 480, 1815, 855,
                    9), Picture::Slow),
    WithPicture(Row(Control::cmdSpeedUp, 1, ControlKind::GraphicalButton, Control::picMenu, 0, "", 3480, 480, 1815, 855,
                    8), Picture::Medium),
    WithPicture(Row(Control::cmdSpeedUp, 0, ControlKind::GraphicalButton, Control::picMenu, 0, "", 360, 480, 1815, 855,
                    7), Picture::Fast),
    Row(Control::optSpeedUp, 2, ControlKind::OptionButton, Control::picMenu, 0, kSpeedModeCaptions[kSlow], 6600, 1440,
        2175, 735, 6),
    Row(Control::optSpeedUp, 1, ControlKind::OptionButton, Control::picMenu, 0, kSpeedModeCaptions[kMedium], 3480, 1440,
        2895, 735, 5),
    Selected(Row(Control::optSpeedUp, 0, ControlKind::OptionButton, Control::picMenu, 0, kSpeedModeCaptions[kFast], 360,
                 1440, 2895, 735, 4)),
    Row(Control::fraSpeedUp, 0, ControlKind::Frame, Control::picMenu, 0, "Select Your Internet Speed mode", 120, 120,
        8895, 2175, 3),
    BoldDarkRed(Row(Control::Label1, 0, ControlKind::Label, Control::picMenu, 0,
                    "Important: Before using this tool, you must to close your Didezuv first. If you have chosen one "
                    "of internet speed modes, you could have clicked 'Optimize' button to take effects.",
                    120, 2400, 7695, 495, 16)),

    // The tweaks page.
    Row(Control::chkMiscTweak, 5, ControlKind::CheckBox, Control::picMenu, 1, kTweakTable[5].caption, 240, 2040, 4095,
        255, 26),
    Row(Control::optMiscTweak, 1, ControlKind::OptionButton, Control::picMenu, 1,
        "Open menus automalically after indicated delay", 4680, 840, 3975, 255, 22),
    Selected(Row(Control::optMiscTweak, 0, ControlKind::OptionButton, Control::picMenu, 1,
                 "Open menus only via mouse click", 4680, 480, 3975, 255, 21)),
    Row(Control::chkMiscTweak, 4, ControlKind::CheckBox, Control::picMenu, 1, kTweakTable[4].caption, 240, 1680, 4095,
        255, 14),
    Selected(Row(Control::chkMiscTweak, 3, ControlKind::CheckBox, Control::picMenu, 1, kTweakTable[3].caption, 240,
                 1320, 4095, 255, 13)),
    Selected(Row(Control::chkMiscTweak, 2, ControlKind::CheckBox, Control::picMenu, 1, kTweakTable[2].caption, 240, 960,
                 4095, 255, 12)),
    Row(Control::chkMiscTweak, 1, ControlKind::CheckBox, Control::picMenu, 1, kTweakTable[1].caption, 240, 600, 4095,
        255, 11),
    Row(Control::chkMiscTweak, 0, ControlKind::CheckBox, Control::picMenu, 1, kTweakTable[0].caption, 240, 240, 4095,
        255, 10),
    Row(Control::sldMiscTweak, 0, ControlKind::Slider, Control::picMenu, 1, "", 5040, 1200, 3135, 315, 18),
    Row(Control::fraMiscTweak, 0, ControlKind::Frame, Control::picMenu, 1, "Menu speed", 4440, 120, 4455, 1935, 15),
    BoldDarkRed(Row(Control::Label5, 0, ControlKind::Label, Control::picMenu, 1,
                    "Click 'Optimize' button to take effects", 240, 2520, 7335, 255, 27)),

    // Inside the frame fraMiscTweak.
    RightAligned(Disabled(Row(Control::Label2, 0, ControlKind::Label, Control::fraMiscTweak, 0, "0 ms", 1920, 1560, 615,
                              255, 25))),
    Disabled(Row(Control::Label4, 0, ControlKind::Label, Control::fraMiscTweak, 0, "Slow", 3720, 1080, 495, 255, 24)),
    Disabled(Row(Control::Label3, 0, ControlKind::Label, Control::fraMiscTweak, 0, "Fast", 240, 1080, 615, 255, 23)),
};

// By Picture.
constexpr std::array<std::string_view, kPictureCount> kPictureFiles = {
    "", "banner.jpg", "fast.jpg", "medium.jpg", "slow.jpg", "gauge.png", "gauge-alt.png", "didezuv.png",
};

}  // namespace

// The span views the static table, so it never dangles.
std::span<const ControlLayout> Form1Layout() { return kLayout; }

// The enumerator's value indexes kPictureFiles, so that array must follow the enum's order; None
// at 0 gives the empty string, and a value at or past the array's size gives an empty view.
std::string_view PictureFileName(Picture picture) {
    const auto at = static_cast<std::size_t>(picture);
    return at < kPictureFiles.size() ? kPictureFiles[at] : std::string_view();
}

// Linear search returning the first row whose control and index both match. The pointer is into
// the static table, so two calls for one control return equal pointers. A pair absent from the
// table, such as Control::Form1 or cmdSpeedUp(3), gives nullptr.
const ControlLayout* FindLayout(Control control, int index) {
    for (const ControlLayout& row : kLayout) {
        if (row.control == control && row.index == index) return &row;
    }
    return nullptr;
}

// Only cmdSpeedUp 0..2, cmdAbout and sldMiscTweak get a name; any other control, or a cmdSpeedUp
// index outside 0..2, returns an empty view.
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
