#pragma once

// The few control kinds of the window that Qt's widgets do not give as they
// are: option buttons whose caption wraps, check boxes that hold a grayed
// state but toggle between checked and unchecked on a click, a tab strip with
// its client frame, and images that scale their picture.

#include <QCheckBox>
#include <QPixmap>
#include <QRadioButton>
#include <QTabBar>
#include <QWidget>

namespace zephrix::ui::qt {

// An option button whose caption wraps onto further lines inside the
// control; the indicator sits at the left, centred on the control's height.
// A click anywhere on the control selects it.
class WrappingRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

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
