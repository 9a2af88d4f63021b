#pragma once

// The window's controls as they are when the window is created: kind,
// container, caption, position and size, tab order and design-time state.
// Every view builds its controls from this one table, so the views of all
// toolkits agree. Units are twips (15 twips = 1 pixel at 96 dots per inch);
// a position is relative to the container (the window's client area, a tab
// page, or the frame fraMiscTweak for the three labels inside it).

#include <span>
#include <string_view>

#include "ui/form1.h"

namespace zephrix::ui {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidth = 9600;   // 640 pixels
inline constexpr int kClientHeight = 5280;  // 352 pixels

inline constexpr const char* kWindowCaption =
    "Didezuv Zephrix - SpeedUp Your Didezuv Easily. Compatible with Didezuv v1.xx,v2.xx, and v3.xx";

enum class ControlKind {
    CommandButton,    // text caption
    GraphicalButton,  // a picture, centred, no text
    OptionButton,     // grouped by container
    CheckBox,         // three states
    Frame,            // a captioned group border
    Label,
    Panel,            // a borderless picture box used as a tab page
    Image,            // a picture scaled to the control's size
    TabStrip,
    Slider,
};

// Whether a control of this kind takes the keyboard focus: the buttons, the
// check boxes, the option buttons (of a group only the selected one is a Tab
// stop), the tab strip and the slider. Labels, frames, pages and images never do.
constexpr bool TakesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::CommandButton:
        case ControlKind::GraphicalButton:
        case ControlKind::OptionButton:
        case ControlKind::CheckBox:
        case ControlKind::TabStrip:
        case ControlKind::Slider: return true;
        case ControlKind::Frame:
        case ControlKind::Label:
        case ControlKind::Panel:
        case ControlKind::Image: return false;
    }
    return false;
}

// The pictures the window carries.
enum class Picture { None, Banner, Fast, Medium, Slow, Gauge, GaugeAlternate, DidezuvLogo };
inline constexpr int kPictureCount = 8;

// The file of a picture in ui/resources ("banner.jpg"), which the views load
// (Qt) or carry converted in their resources (Win32); empty for None. A
// double-size variant for dense screens lies beside it ("banner@2x.jpg").
std::string_view PictureFileName(Picture picture);

inline constexpr int kNoTabStop = -1;

struct ControlLayout {
    Control control;
    int index;
    ControlKind kind;
    Control container;  // Control::Form1 for the window's client area
    int containerIndex;
    std::string_view caption;
    int left, top, width, height;  // twips
    int tabOrder;                  // kNoTabStop for the images
    bool visible = true;
    bool enabled = true;
    bool selected = false;         // a check box checked, an option button selected
    bool boldDarkRed = false;      // "MS Sans Serif" 8.25 pt bold, RGB(128, 0, 0)
    bool rightAligned = false;
    Picture picture = Picture::None;
};

// Every control, grouped by container in the order window, picMenu(0),
// picMenu(1), fraMiscTweak; within one container from the top of the
// stacking order down.
std::span<const ControlLayout> Form1Layout();

// The row of one control; nullptr for an unknown one.
const ControlLayout* FindLayout(Control control, int index = 0);

// The name by which assistive technology announces a control that takes the
// focus, where its caption does not say it (the picture buttons, "?", the
// slider); empty where the caption is the name (the tab strip reads its tabs).
std::string_view AccessibleName(Control control, int index = 0);

// The tab strip's captions, tab 1 first.
inline constexpr std::string_view kTabCaptions[] = {"SpeedUp Your Didezuv", "Miscellaneous Didezuv Tweaks"};

// The slider's settings, in milliseconds of menu delay.
struct SliderSettings {
    int minimum = kMinMenuDelay;
    int maximum = kMaxMenuDelay;
    int value = 0;
    int smallStep = 1;
    int largeStep = 5;
    int tickInterval = 100;
};
inline constexpr SliderSettings kDelaySlider{};

// Bold dark-red labels.
inline constexpr int kDarkRed[3] = {128, 0, 0};
inline constexpr double kLabelFontPoints = 8.25;

}  // namespace zephrix::ui
