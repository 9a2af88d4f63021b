// The yardstick for the window's start-up: a bare Qt window with as many
// controls as the real one, of the same Qt kinds, at the same places, but no
// pictures, no fonts of its own, no behaviour and no file access. Like the
// real program under ZEPHRIX_QUIT_AFTER_FIRST_FRAME=1, it ends right after
// its first frame is painted.

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QWidget>

#include <map>
#include <utility>

#include "ui/form1_layout.h"

namespace {

using namespace zephrix::ui;

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    BareWindow window;
    window.setFixedSize(640, 352);
    std::map<std::pair<Control, int>, QWidget*> made;
    for (const ControlLayout& row : Form1Layout()) {
        QWidget* parent = row.container == Control::Form1 ? &window : made.at({row.container, row.containerIndex});
        const QString caption = QString::fromUtf8(row.caption.data(), static_cast<qsizetype>(row.caption.size()));
        QWidget* widget = nullptr;
        switch (row.kind) {
            case ControlKind::CommandButton:
            case ControlKind::GraphicalButton: widget = new QPushButton(caption, parent); break;
            case ControlKind::OptionButton: widget = new QRadioButton(caption, parent); break;
            case ControlKind::CheckBox: widget = new QCheckBox(caption, parent); break;
            case ControlKind::Frame: widget = new QGroupBox(caption, parent); break;
            case ControlKind::Label: widget = new QLabel(caption, parent); break;
            case ControlKind::Panel:
            case ControlKind::Image: widget = new QWidget(parent); break;
            case ControlKind::TabStrip: {
                auto* tabs = new QTabBar(parent);
                tabs->addTab(QStringLiteral("One"));
                tabs->addTab(QStringLiteral("Two"));
                widget = tabs;
                break;
            }
            case ControlKind::Slider: widget = new QSlider(Qt::Horizontal, parent); break;
        }
        widget->setGeometry(row.left / kTwipsPerPixel, row.top / kTwipsPerPixel, row.width / kTwipsPerPixel,
                            row.height / kTwipsPerPixel);
        widget->setVisible(row.visible);
        made[{row.control, row.index}] = widget;
    }
    window.show();
    return QApplication::exec();
}
