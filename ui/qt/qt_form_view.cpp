#include "ui/qt/qt_form_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResource>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

#include "ui/form1_layout.h"
#include "ui/qt/widgets.h"

// The pictures and the font are compiled into the static library; its
// resources must be registered by name, outside any namespace.
static void RegisterResources() {
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
}

namespace zephrix::ui::qt {

namespace {

QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QRect Pixels(const ControlLayout& row) {
    return QRect(row.left / kTwipsPerPixel, row.top / kTwipsPerPixel, row.width / kTwipsPerPixel,
                 row.height / kTwipsPerPixel);
}

QString PictureName(Picture picture) { return ToQt(PictureFileName(picture)); }

QString PicturePath(const QString& name) { return QStringLiteral(":/pictures/") + name; }

QString DoubleSizePath(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return PicturePath(name.left(dot) + QStringLiteral("@2x") + name.mid(dot));
}

// How much narrower than its own widths the window's font is drawn, in
// percent: the captions were fitted to the classic dialog font, which is a
// little narrower than Liberation Sans.
constexpr int kDialogFontStretch = 94;

// The window's font: Liberation Sans, Regular and Bold. The program carries
// both faces (compiled in, see CMakeLists.txt), so that the layout never
// depends on the fonts the system happens to have. An installed copy of both
// faces is the same design with the same widths and is known to the toolkit
// already: it is used as it is, and the program's own copy is registered only
// where the system lacks it, since reading a face into the font database
// costs some milliseconds at every start. Gives the family to ask for; empty
// only if the font could not be registered, and then the toolkit's default
// font is used.
const QString& DialogFontFamily() {
    static const QString family = [] {
        const QString liberationSans = QStringLiteral("Liberation Sans");
        const QStringList installedStyles = QFontDatabase::styles(liberationSans);
        if (installedStyles.contains(QStringLiteral("Regular")) && installedStyles.contains(QStringLiteral("Bold"))) {
            return liberationSans;
        }
        QString registered;
        for (const char* file : {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf"}) {
            // Stored uncompressed: the font is read in place, never copied.
            const QResource resource(QString::fromLatin1(file));
            const QByteArray data =
                resource.compressionAlgorithm() == QResource::NoCompression
                    ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                              static_cast<qsizetype>(resource.size()))
                    : resource.uncompressedData();
            const int id = QFontDatabase::addApplicationFontFromData(data);
            const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            if (registered.isEmpty() && !families.isEmpty()) registered = families.front();
        }
        return registered;
    }();
    return family;
}

QFont DialogFont(bool bold) {
    QFont font;
    // Characters the font lacks (a path in another script, in a message)
    // still come from the system's fonts.
    if (!DialogFontFamily().isEmpty()) font.setFamily(DialogFontFamily());
    // 8.25 points at the 96 dots per inch the layout was drawn for: 11 pixels,
    // whatever the display reports (Qt scales pixels on dense screens).
    font.setPixelSize(qRound(kLabelFontPoints * 96.0 / 72.0));
    font.setStretch(kDialogFontStretch);
    font.setBold(bold);
    return font;
}

Qt::CheckState ToQt(CheckState state) {
    switch (state) {
        case kChecked: return Qt::Checked;
        case kGrayed: return Qt::PartiallyChecked;
        default: return Qt::Unchecked;
    }
}

CheckState FromQt(Qt::CheckState state) {
    switch (state) {
        case Qt::Checked: return kChecked;
        case Qt::PartiallyChecked: return kGrayed;
        default: return kUnchecked;
    }
}

// The picture buttons show their car centred, a little inside the frame.
constexpr int kPictureMargin = 4;

}  // namespace

QtFormView::QtFormView(QWidget* parent) : QWidget(parent), form_(std::make_unique<Form1>(*this)) {
    RegisterResources();
    form_->RunHandler([this] { form_->Initialize(); });

    messageBoxRunner_ = [](QMessageBox& box) { return static_cast<QMessageBox::StandardButton>(box.exec()); };
    webOpener_ = [](const QUrl& address) { QDesktopServices::openUrl(address); };

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ToQt(kWindowCaption));
    setWindowIcon(QIcon(PicturePath(QStringLiteral("gauge.png"))));
    // A fixed border: no resizing, no maximise or minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth / kTwipsPerPixel, kClientHeight / kTwipsPerPixel);
    setFont(DialogFont(false));
    // The window keeps its own light look under any desktop theme (see
    // WindowStyle); its controls take the same style and, from the window,
    // the palette.
    InstallAccessibleInterfaces();
    style_ = new WindowStyle;
    style_->setParent(this);
    setStyle(style_);
    setPalette(style_->standardPalette());
    banner_ = QPixmap(PicturePath(PictureName(Picture::Banner)));
    bannerDoubleSize_ = QPixmap(DoubleSizePath(PictureName(Picture::Banner)));
    bannerDoubleSize_.setDevicePixelRatio(2.0);

    BuildControls();
    ConnectEvents();
    AddPageKeys();
}

QtFormView::~QtFormView() {
    // The controls go first, while the Form1 their events reach still lives.
    const QList<QWidget*> controls = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        control->disconnect(this);
        delete control;
    }
}

QPixmap QtFormView::LoadPicture(const QString& name) const {
    const qreal density = devicePixelRatioF();
    if (density > 1.0 && QFile::exists(DoubleSizePath(name))) {
        QPixmap picture(DoubleSizePath(name));
        picture.setDevicePixelRatio(2.0);
        return picture;
    }
    return QPixmap(PicturePath(name));
}

void QtFormView::BuildControls() {
    for (const ControlLayout& row : Form1Layout()) {
        QWidget* container = row.container == Control::Form1 ? this : ControlWidget(row.container, row.containerIndex);
        QWidget* widget = CreateControlWidget(row, container);
        SetUpControl(row, widget);
        controls_[{row.control, row.index}] = widget;
    }
    StackControls();
    ChainTabOrder();
}

QWidget* QtFormView::CreateControlWidget(const ControlLayout& row, QWidget* container) {
    const QString caption = ToQt(row.caption);
    QWidget* widget = nullptr;
    switch (row.kind) {
        case ControlKind::CommandButton: {
            auto* button = new CommandButton(caption, container);
            button->setAutoDefault(false);
            widget = button;
            break;
        }
        case ControlKind::GraphicalButton: {
            const QString name = PictureName(row.picture);
            auto* button = new PictureButton(QPixmap(PicturePath(name)), QPixmap(DoubleSizePath(name)), kPictureMargin,
                                             container);
            button->setAutoDefault(false);
            const QRect area = Pixels(row);
            button->setIconSize(QSize(area.width() - 2 * kPictureMargin, area.height() - 2 * kPictureMargin));
            widget = button;
            break;
        }
        case ControlKind::OptionButton: {
            auto* option = new WrappingRadioButton(caption, container);
            option->setChecked(row.selected);
            widget = option;
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = new TwoClickCheckBox(caption, container);
            box->setCheckState(row.selected ? Qt::Checked : Qt::Unchecked);
            widget = box;
            break;
        }
        case ControlKind::Frame: widget = new QGroupBox(caption, container); break;
        case ControlKind::Label: {
            auto* label = new QLabel(caption, container);
            label->setWordWrap(true);
            label->setAlignment((row.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
            if (row.boldDarkRed) {
                label->setFont(DialogFont(true));
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, QColor(kDarkRed[0], kDarkRed[1], kDarkRed[2]));
                label->setPalette(palette);
            }
            widget = label;
            break;
        }
        case ControlKind::Panel: {
            widget = new QWidget(container);
            // Opaque, so that the speed page covers the tweaks page while both show.
            widget->setAutoFillBackground(true);
            break;
        }
        case ControlKind::Image: {
            // Always drawn from the double-size picture, scaled down smoothly.
            const QString name = PictureName(row.picture);
            QPixmap picture(DoubleSizePath(name));
            if (picture.isNull()) picture = QPixmap(PicturePath(name));
            widget = new ImageBox(picture, container);
            break;
        }
        case ControlKind::TabStrip: {
            auto* tabs = new TabStripBar(container);
            tabs->setDrawBase(false);
            tabs->setExpanding(false);
            tabs->setElideMode(Qt::ElideNone);
            for (const std::string_view tabCaption : kTabCaptions) tabs->addTab(ToQt(tabCaption));
            tabs->setCurrentIndex(0);
            widget = tabs;
            break;
        }
        case ControlKind::Slider: {
            auto* slider = new DelaySlider(container);
            slider->setRange(kDelaySlider.minimum, kDelaySlider.maximum);
            slider->setValue(kDelaySlider.value);
            slider->setSingleStep(kDelaySlider.smallStep);
            slider->setPageStep(kDelaySlider.largeStep);
            slider->setTickInterval(kDelaySlider.tickInterval);
            slider->setTickPosition(QSlider::TicksBelow);
            widget = slider;
            break;
        }
    }
    return widget;
}

// What every control gets, whatever its kind: its name, the window's style,
// what assistive technology reads, its place, whether it takes the focus, and
// its design-time state.
void QtFormView::SetUpControl(const ControlLayout& row, QWidget* widget) {
    widget->setObjectName(ToQt(ControlName(row.control, row.index)));
    widget->setStyle(style_);
    if (const std::string_view name = AccessibleName(row.control, row.index); !name.empty()) {
        widget->setAccessibleName(ToQt(name));
    }
    if (row.kind == ControlKind::GraphicalButton) {
        // Described by the caption of the option below it.
        if (const ControlLayout* option = FindLayout(Control::optSpeedUp, row.index)) {
            widget->setAccessibleDescription(ToQt(option->caption));
        }
    }
    widget->setGeometry(Pixels(row));
    if (row.tabOrder == kNoTabStop || !TakesFocus(row.kind)) widget->setFocusPolicy(Qt::NoFocus);
    widget->setEnabled(row.enabled);
    widget->setVisible(row.visible);
}

void QtFormView::StackControls() {
    // Within each container the table lists the controls from the top down,
    // so raise them from the bottom up.
    const auto layout = Form1Layout();
    for (auto row = layout.rbegin(); row != layout.rend(); ++row) ControlWidget(row->control, row->index)->raise();
}

void QtFormView::ChainTabOrder() {
    const auto layout = Form1Layout();
    // Keyboard order: the table's tab order, first to last. Labels, frames
    // and pages hold a place in it but take no focus, so they stay out of
    // the chain (chaining a page would move all its children along).
    std::vector<const ControlLayout*> byTabOrder;
    for (const ControlLayout& row : layout) {
        if (ControlWidget(row.control, row.index)->focusPolicy() != Qt::NoFocus) byTabOrder.push_back(&row);
    }
    std::sort(byTabOrder.begin(), byTabOrder.end(),
              [](const ControlLayout* a, const ControlLayout* b) { return a->tabOrder < b->tabOrder; });
    for (std::size_t i = 1; i < byTabOrder.size(); ++i) {
        setTabOrder(ControlWidget(byTabOrder[i - 1]->control, byTabOrder[i - 1]->index),
                    ControlWidget(byTabOrder[i]->control, byTabOrder[i]->index));
    }
}

void QtFormView::ConnectEvents() {
    // Every event reaches Form1 through RunHandler.
    Form1* form = form_.get();
    for (int i = 0; i < kSpeedModeCount; ++i) {
        connect(As<QPushButton>(Control::cmdSpeedUp, i), &QPushButton::clicked, this,
                [form, i] { form->RunHandler([&] { form->cmdSpeedUp_Click(i); }); });
        connect(As<QRadioButton>(Control::optSpeedUp, i), &QRadioButton::clicked, this,
                [form, i] { form->RunHandler([&] { form->optSpeedUp_Click(i); }); });
    }
    for (int i = 0; i < kTweakCount; ++i) {
        connect(As<QCheckBox>(Control::chkMiscTweak, i), &QCheckBox::clicked, this,
                [form, i] { form->RunHandler([&] { form->chkMiscTweak_Click(i); }); });
    }
    for (int i = 0; i < kMenuOpeningCount; ++i) {
        connect(As<QRadioButton>(Control::optMiscTweak, i), &QRadioButton::clicked, this,
                [form, i] { form->RunHandler([&] { form->optMiscTweak_Click(i); }); });
    }
    // Every move of the slider by the user (keys, track, drag, wheel) ends in
    // valueChanged: the one routine for Change, Click and Scroll.
    connect(As<QSlider>(Control::sldMiscTweak, 0), &QSlider::valueChanged, this,
            [form] { form->RunHandler([&] { form->sldMiscTweak_Change(); }); });
    auto* tabs = As<QTabBar>(Control::TabStrip1, 0);
    connect(tabs, &QTabBar::currentChanged, this, [form] { form->RunHandler([&] { form->TabStrip1_Click(); }); });
    // A click on the tab that is already selected is a Click as well.
    connect(tabs, &QTabBar::tabBarClicked, this, [form, tabs](int index) {
        if (index >= 0 && index == tabs->currentIndex()) form->RunHandler([&] { form->TabStrip1_Click(); });
    });
    connect(As<QPushButton>(Control::cmdOptimized, 0), &QPushButton::clicked, this,
            [form] { form->RunHandler([&] { form->cmdOptimized_Click(); }); });
    connect(As<QPushButton>(Control::cmdAbout, 0), &QPushButton::clicked, this,
            [form] { form->RunHandler([&] { form->cmdAbout_Click(); }); });
    connect(As<QPushButton>(Control::cmdBackup, 0), &QPushButton::clicked, this,
            [form] { form->RunHandler([&] { form->cmdBackup_Click(); }); });
    connect(As<QPushButton>(Control::cmdRestore, 0), &QPushButton::clicked, this,
            [form] { form->RunHandler([&] { form->cmdRestore_Click(); }); });
}

void QtFormView::AddPageKeys() {
    // Whichever control has the focus: the slider's Page keys with Ctrl, too.
    const struct {
        QKeySequence keys;
        bool backwards;
    } pageKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), false},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), false},
        // Shift+Tab arrives as Backtab on most systems, as Tab on some.
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), true},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), true},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), true},
    };
    for (const auto& pageKey : pageKeys) {
        auto* shortcut = new QShortcut(pageKey.keys, this);
        const bool backwards = pageKey.backwards;
        connect(shortcut, &QShortcut::activated, this, [this, backwards] { SwitchPage(backwards); });
    }
}

void QtFormView::SwitchPage(bool backwards) {
    auto* tabs = As<QTabBar>(Control::TabStrip1, 0);
    if (tabs == nullptr || tabs->count() == 0) return;
    const int current = std::max(tabs->currentIndex(), 0);
    const int next = (current + (backwards ? tabs->count() - 1 : 1)) % tabs->count();
    // A control of the page that goes away gives the focus to the tabs.
    QWidget* page = ControlWidget(Control::picMenu, current);
    QWidget* focus = QApplication::focusWidget();
    if (page != nullptr && focus != nullptr && page->isAncestorOf(focus)) tabs->setFocus(Qt::TabFocusReason);
    // As a click on the tab: currentChanged runs Form1's page switch.
    tabs->setCurrentIndex(next);
}

void QtFormView::LoadAndShow() {
    form_->RunHandler([this] { form_->Load(); });
    As<QTabBar>(Control::TabStrip1, 0)->setCurrentIndex(0);
    const QScreen* where = screen();
    if (where != nullptr) {
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), where->availableGeometry()).topLeft());
    }
    show();
    // The frame's size is known once the window is shown: centre the frame.
    if (where != nullptr) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
    // Once the event loop runs and the window is on the screen.
    QTimer::singleShot(0, this, [this] { form_->RunHandler([this] { form_->Shown(); }); });
}

QWidget* QtFormView::ControlWidget(Control control, int index) const {
    const auto found = controls_.find({control, index});
    return found == controls_.end() ? nullptr : found->second;
}

template <typename Widget>
Widget* QtFormView::As(Control control, int index) const {
    return qobject_cast<Widget*>(ControlWidget(control, index));
}

CheckState QtFormView::GetCheckState(Control control, int index) {
    auto* box = As<QCheckBox>(control, index);
    return box != nullptr ? FromQt(box->checkState()) : kUnchecked;
}

void QtFormView::SetCheckState(Control control, int index, CheckState state) {
    if (auto* box = As<QCheckBox>(control, index)) {
        const QSignalBlocker blocker(box);
        box->setCheckState(ToQt(state));
    }
}

void QtFormView::SelectOption(Control control, int index) {
    if (auto* option = As<QRadioButton>(control, index)) {
        const QSignalBlocker blocker(option);
        option->setChecked(true);
    }
}

std::int32_t QtFormView::GetSliderValue(Control control) {
    auto* slider = As<QSlider>(control, 0);
    return slider != nullptr ? slider->value() : 0;
}

void QtFormView::SetSliderValue(Control control, std::int32_t value) {
    if (auto* slider = As<QSlider>(control, 0)) {
        const QSignalBlocker blocker(slider);
        slider->setValue(value);
    }
}

void QtFormView::SetEnabled(Control control, int index, bool enabled) {
    if (QWidget* widget = ControlWidget(control, index)) widget->setEnabled(enabled);
}

void QtFormView::SetVisible(Control control, int index, bool visible) {
    QWidget* widget = ControlWidget(control, index);
    if (widget == nullptr) return;
    if (!visible) {
        QWidget* focus = QApplication::focusWidget();
        const bool hadFocus = focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
        widget->setVisible(false);
        if (hadFocus) {
            // The toolkit moves the focus on along the chain; the control
            // that takes this one's place (Restore for Backup) gets it when
            // it shows while this event is handled.
            focusLeft_ = FindLayout(control, index);
            QTimer::singleShot(0, this, [this] { focusLeft_ = nullptr; });
        }
        return;
    }
    widget->setVisible(true);
    const ControlLayout* left = focusLeft_;
    const ControlLayout* row = FindLayout(control, index);
    if (left != nullptr && row != nullptr && row != left && TakesFocus(row->kind) && row->container == left->container &&
        row->containerIndex == left->containerIndex && row->left == left->left && row->top == left->top &&
        row->width == left->width && row->height == left->height && widget->isEnabled()) {
        focusLeft_ = nullptr;
        widget->setFocus(Qt::OtherFocusReason);
    }
}

void QtFormView::SetCaption(Control control, int index, const std::string& caption) {
    QWidget* widget = ControlWidget(control, index);
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(QString::fromStdString(caption));
    else if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(QString::fromStdString(caption));
    else if (auto* frame = qobject_cast<QGroupBox*>(widget)) frame->setTitle(QString::fromStdString(caption));
}

int QtFormView::SelectedTab(Control control) {
    auto* tabs = As<QTabBar>(control, 0);
    return tabs != nullptr ? tabs->currentIndex() + 1 : 0;
}

MessageAnswer QtFormView::ShowMessageBox(const Message& message) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (message.icon) {
        case MessageIcon::None: icon = QMessageBox::NoIcon; break;
        case MessageIcon::Information: icon = QMessageBox::Information; break;
        case MessageIcon::Question: icon = QMessageBox::Question; break;
        case MessageIcon::Warning: icon = QMessageBox::Warning; break;
    }
    // Each kind of box: its buttons, the default one and the one Esc (or the
    // close box) presses.
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
    switch (message.buttons) {
        case MessageButtons::Ok: break;
        case MessageButtons::YesNo:
            buttons = QMessageBox::Yes | QMessageBox::No;
            defaultButton = QMessageBox::Yes;
            escapeButton = QMessageBox::No;
            break;
        case MessageButtons::YesNoDefaultNo:
            buttons = QMessageBox::Yes | QMessageBox::No;
            defaultButton = QMessageBox::No;
            escapeButton = QMessageBox::No;
            break;
        case MessageButtons::RetryCancel:
            buttons = QMessageBox::Retry | QMessageBox::Cancel;
            defaultButton = QMessageBox::Retry;
            escapeButton = QMessageBox::Cancel;
            break;
    }
    QMessageBox box(icon, QString::fromStdString(message.title), QString::fromStdString(message.text), buttons, this);
    box.setFont(font());
    // Where the desktop's style puts icons on a dialog's buttons, it has
    // none for some (Retry): a box shows an icon on every button or on none.
    const QList<QAbstractButton*> boxButtons = box.buttons();
    if (std::any_of(boxButtons.begin(), boxButtons.end(), [](QAbstractButton* b) { return b->icon().isNull(); })) {
        for (QAbstractButton* button : boxButtons) button->setIcon(QIcon());
    }
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    const QMessageBox::StandardButton pressed = messageBoxRunner_(box);
    switch (message.buttons) {
        case MessageButtons::Ok: return MessageAnswer::Ok;  // OK however the box was closed
        case MessageButtons::YesNo:
        case MessageButtons::YesNoDefaultNo: return pressed == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
        case MessageButtons::RetryCancel:
            return pressed == QMessageBox::Retry ? MessageAnswer::Retry : MessageAnswer::Cancel;
    }
    return MessageAnswer::Ok;
}

void QtFormView::OpenWebAddress(const std::string& address) {
    if (webOpener_) webOpener_(QUrl(QString::fromStdString(address)));
}

void QtFormView::ProcessPendingMessages() { QCoreApplication::processEvents(); }

void QtFormView::SetProfileText(const std::string& text) {
    profileText_ = QString::fromStdString(text);
    // Read with the window's name when it gets the focus; the tooltip shows
    // it to whoever points at the banner.
    setAccessibleDescription(profileText_);
}

QRect QtFormView::BannerArea() const { return QRect(QPoint(0, 0), banner_.deviceIndependentSize().toSize()); }

bool QtFormView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The images on the banner have no tooltip of their own: theirs comes
        // here, at the window's place.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (!profileText_.isEmpty() && BannerArea().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), profileText_, this, BannerArea());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void QtFormView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The banner, unscaled, at the top-left corner of the client area: on a
    // dense screen (of the screen the window is on now) the double-size one,
    // scaled down smoothly where the density lies between the two.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool dense = devicePixelRatioF() > 1.0 && !bannerDoubleSize_.isNull();
    painter.drawPixmap(QPoint(0, 0), dense ? bannerDoubleSize_ : banner_);
    if (quitAfterFirstFrame_ && !firstFramePainted_) {
        firstFramePainted_ = true;
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
}

}  // namespace zephrix::ui::qt
