#pragma once

// The few control kinds of the window that Qt's widgets do not give as they
// are: picture buttons, option buttons whose caption wraps, check boxes that
// hold a grayed state but toggle between checked and unchecked on a click, a
// slider whose track keeps clear of the labels at its ends, a tab strip with
// its client frame, and images that scale their picture.

#include <QCheckBox>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QWidget>

namespace zephrix::ui::qt {

// The window's own look, whatever the desktop's style and colours are: the
// Fusion style with its light palette, so the dark red labels and the
// pictures always lie on the light ground they were made for. The control
// with the keyboard focus always shows it, also before the first key press.
class WindowStyle : public QProxyStyle {
public:
    WindowStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
};

// A command button that Return presses as well as Space, as the focused
// button of a classic desktop window is pressed.
class CommandButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A graphical command button: its picture centred, as large as fits inside
// a margin, no text. It draws the picture itself, from the double-size one
// wherever a pixel of the window takes more than one of the screen's, scaled
// smoothly to the screen's pixels (also at scales between one and two, and on
// whichever screen the window is). Its icon is the picture too, for the
// style's measures and for tools that read it.
class PictureButton : public CommandButton {
public:
    PictureButton(const QPixmap& picture, const QPixmap& doubleSize, int margin, QWidget* parent = nullptr);
    // Where the picture is drawn, in the button's coordinates.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QPixmap doubleSize_;
    int margin_;
};

// An option button whose caption wraps onto further lines inside the
// control; the indicator sits at the left, centred on the control's height.
// A click anywhere on the control selects it. Of its group only the selected
// button is a Tab stop, so Tab enters a group on its selected option (the
// arrow keys move among the others), however the selection was made.
class WrappingRadioButton : public QRadioButton {
public:
    explicit WrappingRadioButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void checkStateSet() override;
};

// The menu-delay slider. A screen reader reads a slider's value as a bare
// number; its description carries the value with its unit ("250 ms"), and
// changes with it. Its track and thumb keep a margin at both ends of the
// control, clear of the "Fast" and "Slow" labels beside it.
class DelaySlider : public QSlider {
public:
    explicit DelaySlider(QWidget* parent = nullptr);
    static QString ValueText(int value);
    // The margin at each end, in pixels.
    static constexpr int kEndMargin = 7;

protected:
    // Drawing, the thumb's place and the mouse all go through the style
    // option, so the margin holds for all of them.
    void initStyleOption(QStyleOptionSlider* option) const override;
};

// Registers the accessible interfaces of the window's own control kinds
// (the delay slider, the decorative images). Safe to call more than once.
void InstallAccessibleInterfaces();

// A check box with three states (Qt::PartiallyChecked is the grayed state)
// of which a user's click reaches only two: checked becomes unchecked, any
// other state becomes checked.
class TwoClickCheckBox : public QCheckBox {
public:
    explicit TwoClickCheckBox(const QString& text, QWidget* parent = nullptr);

protected:
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;
};

// A row of tabs over a client frame that fills the rest of the control.
class TabStripBar : public QTabBar {
public:
    explicit TabStripBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A picture scaled to the control's size (smoothly, from its double-size
// variant, so it stays sharp on high-density screens).
class ImageBox : public QWidget {
public:
    ImageBox(const QPixmap& picture, QWidget* parent = nullptr);
    const QPixmap& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace zephrix::ui::qt
