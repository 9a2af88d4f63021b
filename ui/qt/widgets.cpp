#include "ui/qt/widgets.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace zephrix::ui::qt {

namespace {
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

// Draws `option` as if the focus had come by keyboard: the style then draws
// its focus mark on the control that has the focus.
template <typename Option, typename Draw>
void WithFocusShown(const Option* option, Draw draw) {
    if (option == nullptr || !(option->state & QStyle::State_HasFocus)) {
        draw(option);
        return;
    }
    auto* shown = const_cast<Option*>(option);
    const QStyle::State saved = shown->state;
    shown->state |= QStyle::State_KeyboardFocusChange;
    draw(option);
    shown->state = saved;
}
}  // namespace

WindowStyle::WindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    WithFocusShown(option, [&](const QStyleOption* o) { QProxyStyle::drawPrimitive(element, o, painter, widget); });
}

void WindowStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    WithFocusShown(option, [&](const QStyleOption* o) { QProxyStyle::drawControl(element, o, painter, widget); });
}

void WindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const {
    WithFocusShown(option,
                   [&](const QStyleOptionComplex* o) { QProxyStyle::drawComplexControl(control, o, painter, widget); });
}

int WindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // Tabs as narrow as the classic tab strip's: the caption and a small margin.
    if (metric == PM_TabBarTabHSpace && dynamic_cast<const TabStripBar*>(widget) != nullptr) return 12;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            click();
            return;
        }
    }
    QPushButton::keyPressEvent(event);
}

PictureButton::PictureButton(const QPixmap& picture, const QPixmap& doubleSize, int margin, QWidget* parent)
    : CommandButton(parent), picture_(picture), doubleSize_(doubleSize), margin_(margin) {
    setIcon(QIcon(picture));
}

QRect PictureButton::PictureRect() const {
    const QRect room = rect().adjusted(margin_, margin_, -margin_, -margin_);
    QRect target(QPoint(), picture_.size().scaled(room.size(), Qt::KeepAspectRatio));
    target.moveCenter(room.center());
    return target;
}

void PictureButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.icon = QIcon();
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    QRect target = PictureRect();
    if (isDown() || isChecked()) {
        target.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                         style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    const bool dense = devicePixelRatioF() > 1.0 && !doubleSize_.isNull();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, dense ? doubleSize_ : picture_);
}

QRect WindowStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    // The option buttons and check boxes answer a click anywhere on them,
    // wrapped lines included; so that is the rectangle they report.
    if ((element == SE_RadioButtonClickRect && dynamic_cast<const WrappingRadioButton*>(widget) != nullptr) ||
        (element == SE_CheckBoxClickRect && dynamic_cast<const TwoClickCheckBox*>(widget) != nullptr)) {
        return widget->rect();
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

WrappingRadioButton::WrappingRadioButton(const QString& text, QWidget* parent) : QRadioButton(parent) {
    setFocusPolicy(Qt::ClickFocus);
    // Set here, not by the base's constructor: a caption change makes the
    // toolkit look up (and keep) the button's accessible interface, which
    // must be this class's, not that of a plain option button.
    setText(text);
}

void WrappingRadioButton::checkStateSet() {
    QRadioButton::checkStateSet();
    // Selecting one button clears the others of the group through this same
    // call, so the Tab stop always sits on the selected button.
    setFocusPolicy(isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

DelaySlider::DelaySlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    connect(this, &QSlider::valueChanged, this, [this] {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    });
}

QString DelaySlider::ValueText(int value) { return QStringLiteral("%1 ms").arg(value); }

void DelaySlider::initStyleOption(QStyleOptionSlider* option) const {
    QSlider::initStyleOption(option);
    option->rect.adjust(kEndMargin, 0, -kEndMargin, 0);
}

namespace {

// The frames a control lies in, among its siblings: a frame of this window
// contains no controls, they lie over it, so the toolkit does not see them
// as labelled by it.
void AddFramesAsLabels(QWidget* widget, QAccessible::Relation match,
                       QList<QPair<QAccessibleInterface*, QAccessible::Relation>>& found) {
    if (!(match & QAccessible::Label) || widget->parentWidget() == nullptr) return;
    for (QGroupBox* frame : widget->parentWidget()->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        if (!frame->geometry().contains(widget->geometry())) continue;
        if (QAccessibleInterface* label = QAccessible::queryAccessibleInterface(frame)) {
            found.append({label, QAccessible::Label});
        }
    }
}

// A control that assistive technology reads as labelled by the frame it
// lies in, though the frame does not contain it.
class FrameLabelledAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        AddFramesAsLabels(widget(), match, found);
        return found;
    }
};

// An option button as assistive technology sees it: checkable, its caption
// as its name, its whole rectangle, pressed by its press or toggle action,
// and labelled by the frame of its group.
class OptionAccessible : public FrameLabelledAccessible {
public:
    explicit OptionAccessible(WrappingRadioButton* option) : FrameLabelledAccessible(option, QAccessible::RadioButton) {}

    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Name && widget()->accessibleName().isEmpty()) return Option()->text();
        return QAccessibleWidget::text(which);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Option()->isChecked();
        return state;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) names << pressAction() << toggleAction();
        return names;
    }
    void doAction(const QString& action) override {
        if (!widget()->isEnabled()) return;
        if (action == pressAction() || action == toggleAction()) Option()->click();
        else QAccessibleWidget::doAction(action);
    }

private:
    QRadioButton* Option() const { return static_cast<QRadioButton*>(widget()); }
};

// The slider, labelled by its frame ("Menu speed"), with its value as the
// label beside it shows it.
class DelaySliderAccessible : public FrameLabelledAccessible, public QAccessibleValueInterface {
public:
    explicit DelaySliderAccessible(DelaySlider* slider) : FrameLabelledAccessible(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Value || which == QAccessible::Description) {
            return DelaySlider::ValueText(Slider()->value());
        }
        return QAccessibleWidget::text(which);
    }
    QVariant currentValue() const override { return Slider()->value(); }
    void setCurrentValue(const QVariant& value) override { Slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return Slider()->maximum(); }
    QVariant minimumValue() const override { return Slider()->minimum(); }
    QVariant minimumStepSize() const override { return Slider()->singleStep(); }

private:
    QSlider* Slider() const { return static_cast<QSlider*>(widget()); }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return nullptr;
    if (auto* slider = dynamic_cast<DelaySlider*>(widget)) return new DelaySliderAccessible(slider);
    if (auto* option = dynamic_cast<WrappingRadioButton*>(widget)) return new OptionAccessible(option);
    // Pictures that only decorate: a graphic with no name.
    if (dynamic_cast<ImageBox*>(widget) != nullptr) return new QAccessibleWidget(widget, QAccessible::Graphic);
    // A plain top-level widget is the window: a frame read with its title.
    if (widget->isWindow() && className == QLatin1String("QWidget")) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(MakeAccessible);
        return true;
    }();
    (void)installed;
}

void WrappingRadioButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    const int indicatorWidth = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, this);
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option, this);
    const int spacing = style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, this);

    QStyleOptionButton indicator = option;
    indicator.rect = QRect(0, (height() - indicatorHeight) / 2, indicatorWidth, indicatorHeight);
    painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, indicator);

    const QRect textArea = rect().adjusted(indicatorWidth + spacing, 0, 0, 0);
    painter.drawItemText(textArea, kTextFlags, option.palette, isEnabled(), text(), QPalette::WindowText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = fontMetrics().boundingRect(textArea, kTextFlags, text()).adjusted(-1, 0, 1, 0) & rect();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingRadioButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

TwoClickCheckBox::TwoClickCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setTristate(true);
}

void TwoClickCheckBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool TwoClickCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void TabStripBar::paintEvent(QPaintEvent* event) {
    if (count() > 0) {
        QStylePainter painter(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        frame.shape = shape();
        frame.tabBarSize = QSize(tabRect(count() - 1).right() + 1, tabRect(0).height());
        frame.tabBarRect = QRect(QPoint(0, 0), frame.tabBarSize);
        frame.selectedTabRect = tabRect(currentIndex());
        frame.rect = rect().adjusted(0, tabRect(0).height() - 1, 0, 0);
        frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
    }
    QTabBar::paintEvent(event);
}

TabStripBar::TabStripBar(QWidget* parent) : QTabBar(parent) {}

ImageBox::ImageBox(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void ImageBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), picture_);
}

}  // namespace zephrix::ui::qt
