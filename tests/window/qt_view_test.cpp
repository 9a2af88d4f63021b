// The Qt view on Qt's offscreen platform: every control as the window is
// created, the slider, the pictures, and real clicks reaching Form1. Message
// boxes are answered by a runner that never enters a modal loop, and no
// browser is started.

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QToolTip>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "optimizer/backup_restore.h"
#include "optimizer/preference_writer.h"
#include "platform/platform.h"
#include "test_support.h"
#include "ui/form1_layout.h"
#include "ui/qt/qt_form_view.h"
#include "ui/qt/widgets.h"
#include "zephrix_version.h"

using zephrix::Message;
using zephrix::MessageAnswer;
using zephrix::MessageButtons;
using zephrix::MessageIcon;
using zephrix::test::AppdataTree;
using zephrix::test::ReadBytes;
using zephrix::test::WriteBytes;
using zephrix::ui::qt::QtFormView;

namespace {

struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    int buttonsWithIcons = 0;
};

int ButtonsWithIcons(const QMessageBox& box) {
    const QList<QAbstractButton*> buttons = box.buttons();
    return int(std::count_if(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return !b->icon().isNull(); }));
}

// A user.js that this program wrote (it holds our speed-mode marker, Fast).
const std::string kOursFast = "user_pref(\"didezuv.zephrix.speedmode\", 0);";

// A window with a throwaway appdata tree, a recording message-box runner and
// a recording web opener.
struct Window {
    explicit Window(bool withUserJs, bool load = true,
                    const std::string& userJsContent = "user_pref(\"keep\", 1);\r\n") {
        if (withUserJs) {
            userJs = tree.MakeProfile();
            WriteBytes(userJs, userJsContent);
        }
        view = std::make_unique<QtFormView>();
        view->SetMessageBoxRunner([this](QMessageBox& box) {
            QPushButton* defaultButton = box.defaultButton();
            seen.push_back({box.text(), box.windowTitle(), box.icon(), box.standardButtons(),
                            defaultButton != nullptr ? box.standardButton(defaultButton) : QMessageBox::NoButton,
                            ButtonsWithIcons(box)});
            if (answers.empty()) return QMessageBox::NoButton;  // as if closed by its close box
            const QMessageBox::StandardButton answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        view->SetWebOpener([this](const QUrl& address) { opened.push_back(address); });
        if (load) {
            view->LoadAndShow();
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        }
    }
    template <typename Widget = QWidget>
    Widget* Find(const char* name) const {
        return view->findChild<Widget*>(QString::fromLatin1(name));
    }

    AppdataTree tree;
    std::filesystem::path userJs;
    std::unique_ptr<QtFormView> view;
    std::vector<SeenBox> seen;
    std::vector<QMessageBox::StandardButton> answers;
    std::vector<QUrl> opened;
};

QString Caption(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title();
    return {};
}

enum Selected { No, Yes, NotApplicable };

}  // namespace

class QtViewTest : public QObject {
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void stackingWithinEachContainer();
    void tabOrder();
    void windowFrameAndTabs();
    void windowOpensCentred();
    void captionsFitTheirControls_data();
    void captionsFitTheirControls();
    void theTabsFitTheirRow();
    void everyCaptionIsInLiberationSans();
    void slider();
    void pictures();
    void loadShowsTheSavedChoicesOnTheWidgets();
    void speedClicksReachForm1();
    void tweakClicksReachForm1();
    void aGrayedBoxBecomesCheckedOnAClick();
    void changesFromCodeRaiseNoHandler();
    void tabClicksSwitchPages();
    void optimizeShowsItsMessage();
    void aRunningDidezuvIsWarnedAboutWithRetryAndCancel();
    void unreadSavedChoicesAreReportedAndOptimizeAsks();
    void aSecondOptimizeWaitingDuringTheWriteRunsNested();
    void aboutAsksForTheWebPageAfterTheBox();
    void backupThenRestore();
    void theFirstOptimizeKeepsTheOriginalAndRestoreTakesBackupsPlace();
    void aRestoreShowsTheRestoredChoices();
    void messageBoxStyles_data();
    void messageBoxStyles();
    void tabWalksOnlyWhatShowsAndEntersGroupsOnTheSelection();
    void keyboardRoadFromStartToOptimize();
    void optionsArePressedThroughAssistiveTechnology();
    void focusIsAlwaysShown_data();
    void focusIsAlwaysShown();
    void afterABackupByKeyboardTheFocusIsOnRestore();
    void ctrlTabAndCtrlPageDownSwitchThePages();
    void messageBoxButtonsShowIconsOnAllOrNone_data();
    void messageBoxButtonsShowIconsOnAllOrNone();
    void theSliderKeepsClearOfFastAndSlow();
    void picturesFollowThePixelDensity();
    void accessibleNamesAndRoles_data();
    void accessibleNamesAndRoles();
    void labelsReadableUnderDarkAndLightPalettes_data();
    void labelsReadableUnderDarkAndLightPalettes();
    void theWindowTellsWhichProfileItWorksOn();
    void asTheSuperuserAProfileOfAnotherUserIsRefused();
};

// The window's controls as it is created (before Load), in pixels, as the
// shared layout table gives them (tests/window/form1_layout_test.cpp holds
// that table to the specified layout). Within one container the rows run
// from the top of the stacking order down.
struct ControlRow {
    std::string name;
    const char* kind;  // the Qt class that shows it
    std::string container;
    std::string caption;
    QRect geometry;
    int tabOrder;  // -1: none
    bool visible;
    bool enabled;
    int selected;
    bool takesFocus;
};

const char* QtClassOf(zephrix::ui::ControlKind kind) {
    using zephrix::ui::ControlKind;
    switch (kind) {
        case ControlKind::CommandButton:
        case ControlKind::GraphicalButton: return "QPushButton";
        case ControlKind::OptionButton: return "QRadioButton";
        case ControlKind::CheckBox: return "QCheckBox";
        case ControlKind::Frame: return "QGroupBox";
        case ControlKind::Label: return "QLabel";
        case ControlKind::Slider: return "QSlider";
        case ControlKind::TabStrip: return "QTabBar";
        case ControlKind::Panel:
        case ControlKind::Image: return "QWidget";
    }
    return "";
}

const std::vector<ControlRow>& Controls() {
    static const std::vector<ControlRow> rows = [] {
        using namespace zephrix::ui;
        std::vector<ControlRow> built;
        for (const ControlLayout& row : Form1Layout()) {
            const bool selectable = row.kind == ControlKind::CheckBox || row.kind == ControlKind::OptionButton;
            built.push_back({ControlName(row.control, row.index), QtClassOf(row.kind),
                             ControlName(row.container, row.containerIndex), std::string(row.caption),
                             QRect(row.left / kTwipsPerPixel, row.top / kTwipsPerPixel, row.width / kTwipsPerPixel,
                                   row.height / kTwipsPerPixel),
                             row.tabOrder, row.visible, row.enabled,
                             selectable ? (row.selected ? Yes : No) : NotApplicable,
                             row.tabOrder != kNoTabStop && TakesFocus(row.kind)});
        }
        return built;
    }();
    return rows;
}

void QtViewTest::controls_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(Controls().size()); ++i) QTest::newRow(Controls()[static_cast<std::size_t>(i)].name.c_str()) << i;
}

void QtViewTest::controls() {
    QFETCH(int, row);
    const ControlRow& expected = Controls()[static_cast<std::size_t>(row)];
    const QString name = QString::fromStdString(expected.name);

    Window window(false, false);
    QWidget* widget = window.Find(expected.name.c_str());
    QVERIFY2(widget != nullptr, expected.name.c_str());
    QVERIFY2(widget->inherits(expected.kind), widget->metaObject()->className());
    QVERIFY(widget->parentWidget() != nullptr);
    QCOMPARE(widget->parentWidget()->objectName(), QString::fromStdString(expected.container));
    QCOMPARE(Caption(widget), QString::fromStdString(expected.caption));
    QCOMPARE(widget->geometry(), expected.geometry);
    QCOMPARE(!widget->isHidden(), expected.visible);
    QCOMPARE(widget->isEnabled(), expected.enabled);
    QCOMPARE(widget->focusPolicy() != Qt::NoFocus, expected.takesFocus);
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QCOMPARE(box->checkState(), expected.selected == Yes ? Qt::Checked : Qt::Unchecked);
    } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
        QCOMPARE(option->isChecked(), expected.selected == Yes);
    } else {
        QCOMPARE(expected.selected, int(NotApplicable));
    }

    if (name == "Label1" || name == "Label5") {
        QVERIFY(widget->font().bold());
        QCOMPARE(widget->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    } else {
        QVERIFY(!widget->font().bold());
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(bool(label->alignment() & Qt::AlignRight), name == "Label2");
    }
}

void QtViewTest::stackingWithinEachContainer() {
    Window window(false, false);
    for (const char* container : {"Form1", "picMenu(0)", "picMenu(1)", "fraMiscTweak"}) {
        QStringList expected;
        for (const ControlRow& row : Controls()) {
            if (row.container == container) expected << QString::fromStdString(row.name);
        }
        QWidget* parent = std::string(container) == "Form1" ? window.view.get() : window.Find(container);
        QVERIFY2(parent != nullptr, container);
        QStringList topDown;
        for (QObject* child : parent->children()) {
            if (child->isWidgetType() && !child->objectName().isEmpty()) topDown.prepend(child->objectName());
        }
        QCOMPARE(topDown, expected);
    }
}

void QtViewTest::tabOrder() {
    std::vector<const ControlRow*> focusable;
    QStringList names;
    for (const ControlRow& row : Controls()) {
        names << QString::fromStdString(row.name);
        if (row.takesFocus) focusable.push_back(&row);
    }
    std::sort(focusable.begin(), focusable.end(),
              [](const ControlRow* a, const ControlRow* b) { return a->tabOrder < b->tabOrder; });
    QStringList expected;
    for (const ControlRow* row : focusable) expected << QString::fromStdString(row->name);

    Window window(false, false);
    QStringList chain;
    QWidget* first = window.Find(expected.front().toLatin1().constData());
    QWidget* widget = first;
    do {
        if (widget->focusPolicy() != Qt::NoFocus && names.contains(widget->objectName())) {
            chain << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != first && chain.size() <= expected.size());
    QCOMPARE(chain, expected);
}

void QtViewTest::windowFrameAndTabs() {
    Window window(false);
    QtFormView& view = *window.view;
    QCOMPARE(view.windowTitle(),
             QStringLiteral("Didezuv Zephrix - SpeedUp Your Didezuv Easily. Compatible with Didezuv v1.xx,v2.xx, and "
                            "v3.xx"));
    QCOMPARE(view.size(), QSize(640, 352));
    QCOMPARE(view.minimumSize(), QSize(640, 352));
    QCOMPARE(view.maximumSize(), QSize(640, 352));
    QVERIFY(!(view.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(view.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(view.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!view.windowIcon().isNull());

    auto* tabs = window.Find<QTabBar>("TabStrip1");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("SpeedUp Your Didezuv"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Miscellaneous Didezuv Tweaks"));
    QCOMPARE(tabs->currentIndex(), 0);
    // The tabs lie on the strip's top edge and leave the page area to the pages.
    QVERIFY(tabs->tabRect(1).bottom() < window.Find("picMenu(0)")->y() - tabs->y());
    // At start the speed page shows; the tweaks page it would cover is hidden.
    QVERIFY(window.Find("picMenu(0)")->isVisible());
    QVERIFY(!window.Find("picMenu(1)")->isVisible());
    QVERIFY(window.Find("picMenu(0)")->autoFillBackground());
}

void QtViewTest::windowOpensCentred() {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        QSKIP("On Wayland the compositor places the window, and a client learns no position on the screen");
    }
    Window window(false);
    QtFormView& view = *window.view;
    const QRect screen = view.screen()->availableGeometry();
    QVERIFY2(std::abs(view.frameGeometry().center().x() - screen.center().x()) <= 1, "centred across");
    QVERIFY2(std::abs(view.frameGeometry().center().y() - screen.center().y()) <= 1, "centred down");
}

// Whether `caption` fits `widget` when drawn as the view draws it, measured
// with the font the widget really uses; gives the reason when it does not.
QString CaptionFitProblem(QWidget* widget, const QString& caption) {
    const QFontMetrics metrics = widget->fontMetrics();
    QStyle* style = widget->style();
    const auto outside = [&](const QRect& area, const QRect& needed) {
        return QStringLiteral("'%1' needs %2x%3 px at (%4,%5) inside %6x%7 px at (%8,%9)")
            .arg(caption)
            .arg(needed.width())
            .arg(needed.height())
            .arg(needed.x())
            .arg(needed.y())
            .arg(area.width())
            .arg(area.height())
            .arg(area.x())
            .arg(area.y());
    };
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Labels wrap onto further lines inside the control.
        const QRect area = label->contentsRect();
        const QRect needed = metrics.boundingRect(area, int(label->alignment()) | Qt::TextWordWrap, caption);
        return area.contains(needed) ? QString() : outside(area, needed);
    }
    if (auto* option = qobject_cast<QRadioButton*>(widget)) {
        // The view's option buttons wrap beside their indicator.
        QStyleOptionButton styleOption;
        styleOption.initFrom(option);
        const int indent = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &styleOption, option) +
                           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &styleOption, option);
        const QRect area = option->rect().adjusted(indent, 0, 0, 0);
        const QRect needed = metrics.boundingRect(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, caption);
        return area.contains(needed) ? QString() : outside(area, needed);
    }
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        // One line, in the place the style gives the text.
        QStyleOptionButton styleOption;
        styleOption.initFrom(box);
        styleOption.text = caption;
        const QRect area = style->subElementRect(QStyle::SE_CheckBoxContents, &styleOption, box);
        const QRect needed(area.topLeft(), QSize(metrics.horizontalAdvance(caption), metrics.height()));
        return area.contains(needed) ? QString() : outside(area, needed);
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton styleOption;
        styleOption.initFrom(button);
        styleOption.text = caption;
        const QRect area = style->subElementRect(QStyle::SE_PushButtonContents, &styleOption, button);
        QRect needed(QPoint(), QSize(metrics.horizontalAdvance(caption), metrics.height()));
        needed.moveCenter(area.center());
        return area.contains(needed) ? QString() : outside(area, needed);
    }
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        // The style measures the title with the font it draws it in.
        QStyleOptionGroupBox styleOption;
        styleOption.initFrom(frame);
        styleOption.text = caption;
        styleOption.textAlignment = frame->alignment();
        styleOption.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        styleOption.lineWidth = 1;
        const QRect needed = style->subControlRect(QStyle::CC_GroupBox, &styleOption, QStyle::SC_GroupBoxLabel, frame);
        return frame->rect().contains(needed) && needed.width() >= metrics.horizontalAdvance(caption)
                   ? QString()
                   : outside(frame->rect(), needed);
    }
    return QStringLiteral("no caption to measure on a %1").arg(QString::fromLatin1(widget->metaObject()->className()));
}

void QtViewTest::captionsFitTheirControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("menuDelay");  // -1: the caption as the window opens
    for (const ControlRow& row : Controls()) {
        if (!row.caption.empty()) QTest::newRow(row.name.c_str()) << QString::fromStdString(row.name) << -1;
    }
    // The delay label's longest caption.
    QTest::newRow("Label2 at 1200 ms") << QStringLiteral("Label2") << 1200;
}

// Every caption of both pages and of the window fits its control in full,
// measured with the font in use (the qt_view_without_system_fonts run repeats
// this with no font installed on the system).
void QtViewTest::captionsFitTheirControls() {
    QFETCH(QString, name);
    QFETCH(int, menuDelay);
    Window window(false);
    if (menuDelay >= 0) {
        QTest::mouseClick(window.Find("optMiscTweak(1)"), Qt::LeftButton);
        window.Find<QSlider>("sldMiscTweak")->setValue(menuDelay);
        QCOMPARE(Caption(window.Find("Label2")), QStringLiteral("%1 ms").arg(menuDelay));
    }
    QWidget* widget = window.Find(name.toLatin1().constData());
    QVERIFY(widget != nullptr);
    const QString problem = CaptionFitProblem(widget, Caption(widget));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The tabs show their captions whole and lie on the strip's top row, between
// its left end and the backup and restore buttons that share the row.
void QtViewTest::theTabsFitTheirRow() {
    Window window(true);
    auto* tabs = window.Find<QTabBar>("TabStrip1");
    const QFontMetrics metrics = tabs->fontMetrics();
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab = tabs->tabRect(i);
        QVERIFY2(metrics.horizontalAdvance(tabs->tabText(i)) < tab.width(), qPrintable(tabs->tabText(i)));
        QVERIFY2(tab.bottom() < window.Find("picMenu(0)")->y() - tabs->y(), qPrintable(tabs->tabText(i)));
    }
    QVERIFY(!window.Find("cmdBackup")->isHidden());  // a user.js and no backup: the button shows
    for (const char* button : {"cmdBackup", "cmdRestore"}) {
        QVERIFY2(tabs->x() + tabs->tabRect(tabs->count() - 1).right() < window.Find(button)->x(), button);
    }
}

// Every control with a caption draws it in Liberation Sans, whatever fonts
// the system has: the installed copy where there is one, else the program's own.
void QtViewTest::everyCaptionIsInLiberationSans() {
    Window window(false, false);
    if (qEnvironmentVariableIsSet("ZEPHRIX_TEST_WITHOUT_SYSTEM_FONTS")) {
        // This run really has no font but the program's own (beside the
        // toolkit's generic names, which stand for no file).
        QStringList families = QFontDatabase::families();
        families.removeIf([](const QString& family) {
            return family == "Sans Serif" || family == "Serif" || family == "Monospace";
        });
        QCOMPARE(families, QStringList{QStringLiteral("Liberation Sans")});
    }
    QStringList names{QStringLiteral("TabStrip1")};
    for (const ControlRow& row : Controls()) {
        if (!row.caption.empty()) names << QString::fromStdString(row.name);
    }
    for (const QString& name : names) {
        QWidget* widget = window.Find(name.toLatin1().constData());
        QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(widget->font()).bold(), name == "Label1" || name == "Label5");
        QCOMPARE(widget->font().pixelSize(), 11);
    }
}

void QtViewTest::slider() {
    Window window(false);
    auto* slider = window.Find<QSlider>("sldMiscTweak");
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 1200);
    QCOMPARE(slider->value(), 0);
    QCOMPARE(slider->singleStep(), 1);
    QCOMPARE(slider->pageStep(), 5);
    QCOMPARE(slider->tickInterval(), 100);
    QVERIFY(slider->tickPosition() != QSlider::NoTicks);
}

void QtViewTest::pictures() {
    Window window(false);
    auto imageOf = [&window](const char* name) {
        auto* image = dynamic_cast<zephrix::ui::qt::ImageBox*>(window.Find(name));
        return image != nullptr ? image->Picture().toImage() : QImage();
    };
    const QImage gauge = imageOf("Image2");
    const QImage gaugeAlternate = imageOf("Image1");
    QVERIFY(!gauge.isNull());
    QVERIFY(!gaugeAlternate.isNull());
    QVERIFY2(gauge != gaugeAlternate, "Image1 has its own transparency mask");
    QVERIFY(!imageOf("imgDidezuv").isNull());
    for (const char* name : {"cmdSpeedUp(0)", "cmdSpeedUp(1)", "cmdSpeedUp(2)"}) {
        auto* button = window.Find<QPushButton>(name);
        QVERIFY2(!button->icon().isNull(), name);
        QVERIFY2(button->text().isEmpty(), name);
        // The picture fits inside the button.
        QVERIFY(button->iconSize().width() < button->width());
        QVERIFY(button->iconSize().height() < button->height());
    }
    // The banner lies unscaled at the top-left corner of the client area,
    // where no control covers it (on a denser screen, see
    // picturesFollowThePixelDensity).
    const QImage banner(QStringLiteral(":/pictures/banner.jpg"));
    QCOMPARE(banner.size(), QSize(640, 101));
    if (window.view->devicePixelRatioF() != 1.0) return;
    const QImage shown = window.view->grab().toImage();
    for (const QPoint at : {QPoint(2, 2), QPoint(100, 50), QPoint(600, 95), QPoint(500, 10)}) {
        QCOMPARE(shown.pixelColor(at), banner.pixelColor(at));
    }
}

void QtViewTest::loadShowsTheSavedChoicesOnTheWidgets() {
    Window window(true, true,
                  "user_pref(\"didezuv.zephrix.misctweak\", 1:2:0:0:1:0:00250);\r\n"
                  "user_pref(\"didezuv.zephrix.speedmode\", 2);");
    QVERIFY(window.Find<QRadioButton>("optSpeedUp(2)")->isChecked());
    QVERIFY(!window.Find<QRadioButton>("optSpeedUp(0)")->isChecked());
    const std::vector<Qt::CheckState> boxes{Qt::Unchecked, Qt::PartiallyChecked, Qt::Unchecked,
                                            Qt::Checked,   Qt::Checked,          Qt::Unchecked};
    for (int k = 0; k < 6; ++k) {
        const QString name = QStringLiteral("chkMiscTweak(%1)").arg(k);
        QCOMPARE(window.view->findChild<QCheckBox*>(name)->checkState(), boxes[std::size_t(k)]);
    }
    QVERIFY(window.Find<QRadioButton>("optMiscTweak(1)")->isChecked());
    QCOMPARE(window.Find<QSlider>("sldMiscTweak")->value(), 250);
    QCOMPARE(window.Find<QLabel>("Label2")->text(), QStringLiteral("250 ms"));
    for (const char* name : {"sldMiscTweak", "Label2", "Label3", "Label4"}) QVERIFY2(window.Find(name)->isEnabled(), name);
    QCOMPARE(window.view->Form().Fields().menuDelayText, std::string(":250"));
    QCOMPARE(window.view->Form().Fields().tweakValuesText, std::string("true:false:false:false:true:false"));
    // Restore shows only when a backup exists; here Backup is offered.
    QVERIFY(window.Find("cmdBackup")->isVisible());
    QVERIFY(!window.Find("cmdRestore")->isVisible());
}

void QtViewTest::speedClicksReachForm1() {
    Window window(false);
    QTest::mouseClick(window.Find("cmdSpeedUp(2)"), Qt::LeftButton);
    QCOMPARE(window.view->Form().Fields().currentSpeedMode, 2);
    QVERIFY(window.Find<QRadioButton>("optSpeedUp(2)")->isChecked());
    QVERIFY(!window.Find<QRadioButton>("optSpeedUp(0)")->isChecked());
    // A click on the wrapped caption's last line selects the option too.
    QWidget* medium = window.Find("optSpeedUp(1)");
    QTest::mouseClick(medium, Qt::LeftButton, {}, QPoint(medium->width() - 20, medium->height() - 4));
    QCOMPARE(window.view->Form().Fields().currentSpeedMode, 1);
    QVERIFY(!window.Find<QRadioButton>("optSpeedUp(2)")->isChecked());
}

void QtViewTest::tweakClicksReachForm1() {
    Window window(false);
    QTest::mouseClick(window.Find("chkMiscTweak(0)"), Qt::LeftButton);
    QCOMPARE(window.view->Form().Fields().tweakValuesText, std::string("false:false:true:false:false:false"));

    QTest::mouseClick(window.Find("optMiscTweak(1)"), Qt::LeftButton);
    QCOMPARE(window.view->Form().Fields().menuDelayText, std::string(":0"));
    auto* slider = window.Find<QSlider>("sldMiscTweak");
    QVERIFY(slider->isEnabled());
    QVERIFY(window.Find("Label3")->isEnabled());

    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(window.view->Form().Fields().menuDelayText, std::string(":1200"));
    QCOMPARE(window.Find<QLabel>("Label2")->text(), QStringLiteral("1200 ms"));
    QTest::keyClick(slider, Qt::Key_PageDown);
    QCOMPARE(slider->value(), 1195);
    QTest::keyClick(slider, Qt::Key_Left);
    QCOMPARE(window.view->Form().Fields().menuDelayText, std::string(":1194"));

    QTest::mouseClick(window.Find("optMiscTweak(0)"), Qt::LeftButton);
    QCOMPARE(window.view->Form().Fields().menuDelayText, std::string(":65000"));
    QVERIFY(!slider->isEnabled());
    QCOMPARE(window.Find<QLabel>("Label2")->text(), QStringLiteral("1194 ms"));
}

void QtViewTest::aGrayedBoxBecomesCheckedOnAClick() {
    Window window(false);
    window.view->SetCheckState(zephrix::ui::Control::chkMiscTweak, 1, zephrix::kGrayed);
    auto* box = window.Find<QCheckBox>("chkMiscTweak(1)");
    QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    const std::vector<Qt::CheckState> afterEachClick{Qt::Checked, Qt::Unchecked, Qt::Checked};
    for (const Qt::CheckState expected : afterEachClick) {
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->checkState(), expected);
    }
    QCOMPARE(window.view->Form().Fields().tweakValuesText, std::string("true:true:true:false:false:false"));
}

void QtViewTest::changesFromCodeRaiseNoHandler() {
    Window window(false);
    const zephrix::ui::FormFields before = window.view->Form().Fields();
    using zephrix::ui::Control;
    window.view->SetSliderValue(Control::sldMiscTweak, 700);
    window.view->SetCheckState(Control::chkMiscTweak, 0, zephrix::kChecked);
    window.view->SelectOption(Control::optMiscTweak, 1);
    window.view->SelectOption(Control::optSpeedUp, 2);
    QCOMPARE(window.view->Form().Fields().menuDelayText, before.menuDelayText);
    QCOMPARE(window.view->Form().Fields().tweakValuesText, before.tweakValuesText);
    QCOMPARE(window.view->Form().Fields().currentSpeedMode, before.currentSpeedMode);
    QCOMPARE(window.Find<QLabel>("Label2")->text(), QStringLiteral("0 ms"));
    // The group still keeps one selection.
    QVERIFY(!window.Find<QRadioButton>("optSpeedUp(0)")->isChecked());
    QVERIFY(!window.Find<QRadioButton>("optMiscTweak(0)")->isChecked());
}

void QtViewTest::tabClicksSwitchPages() {
    Window window(false);
    auto* tabs = window.Find<QTabBar>("TabStrip1");
    struct Step {
        int tab;
        bool speedPage;
    };
    for (const Step step : {Step{1, false}, Step{0, true}, Step{0, true}, Step{1, false}}) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(step.tab).center());
        QCOMPARE(window.Find("picMenu(0)")->isVisible(), step.speedPage);
        QCOMPARE(window.Find("picMenu(1)")->isVisible(), !step.speedPage);
    }
}

// The first Optimize over a user.js of the user's own keeps it as user.def
// and says so in a box of its own, before the Optimize message; the next
// Optimize shows the message alone.
void QtViewTest::optimizeShowsItsMessage() {
    Window window(true);
    const std::string own = ReadBytes(window.userJs);
    QTest::mouseClick(window.Find("cmdSpeedUp(1)"), Qt::LeftButton);
    QTest::mouseClick(window.Find("cmdOptimized"), Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(2));
    QVERIFY2(window.seen[0].text.startsWith(QStringLiteral("Your own user.js")), qPrintable(window.seen[0].text));
    // One sentence on three single-spaced lines, the path on the middle one.
    const QStringList lines = window.seen[0].text.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], QString::fromStdString(zephrix::UserDefPath(window.userJs.string())));
    QCOMPARE(window.seen[0].icon, QMessageBox::Information);
    QCOMPARE(window.seen[0].title, QStringLiteral("Didezuv Zephrix"));
    QCOMPARE(ReadBytes(zephrix::UserDefPath(window.userJs.string())), own);
    QCOMPARE(window.seen[1].text, QStringLiteral("Your didezuv has been optimized successfuly"));
    QCOMPARE(window.seen[1].title, QStringLiteral("Didezuv Zephrix"));
    QCOMPARE(window.seen[1].icon, QMessageBox::Information);
    QCOMPARE(window.seen[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(ReadBytes(window.userJs).ends_with("user_pref(\"didezuv.zephrix.speedmode\", 1);"));

    window.seen.clear();
    QTest::mouseClick(window.Find("cmdSpeedUp(2)"), Qt::LeftButton);
    QTest::mouseClick(window.Find("cmdOptimized"), Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(1));
    QCOMPARE(window.seen[0].text, QStringLiteral("Your didezuv has been optimized successfuly"));
}

// While Didezuv runs with the profile (another process holds its lock), the
// window warns with Retry (the default) and Cancel; Cancel writes nothing,
// Retry once Didezuv has ended writes and shows the Optimize message.
void QtViewTest::aRunningDidezuvIsWarnedAboutWithRetryAndCancel() {
    Window window(true, true, kOursFast);
    std::optional<zephrix::test::HeldProfileLock> running(std::in_place, window.userJs.parent_path());
    QVERIFY(running->Held());
    QTest::mouseClick(window.Find("cmdSpeedUp(2)"), Qt::LeftButton);
    window.answers = {QMessageBox::Cancel};
    QTest::mouseClick(window.Find("cmdOptimized"), Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(1));
    QCOMPARE(window.seen[0].title, QStringLiteral("Didezuv Zephrix"));
    QCOMPARE(window.seen[0].icon, QMessageBox::Warning);
    QCOMPARE(window.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Retry | QMessageBox::Cancel));
    QCOMPARE(window.seen[0].defaultButton, QMessageBox::Retry);
    QVERIFY(window.seen[0].text.contains(QStringLiteral("Didezuv is running")));
    QCOMPARE(ReadBytes(window.userJs), kOursFast);

    // Closing the box without a button is Cancel too.
    window.seen.clear();
    QTest::mouseClick(window.Find("cmdOptimized"), Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(1));
    QCOMPARE(ReadBytes(window.userJs), kOursFast);

    window.seen.clear();
    running.reset();
    window.answers = {QMessageBox::Retry};
    QTest::mouseClick(window.Find("cmdOptimized"), Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(1));
    QCOMPARE(window.seen[0].text, QStringLiteral("Your didezuv has been optimized successfuly"));
    QVERIFY(ReadBytes(window.userJs).ends_with("user_pref(\"didezuv.zephrix.speedmode\", 2);"));
}

// A preference file the window cannot read (one bigger than the program
// reads): a warning names it once the window shows; Optimize asks first, No
// writes nothing, Yes writes and says so.
void QtViewTest::unreadSavedChoicesAreReportedAndOptimizeAsks() {
    Window window(false, false);
    window.userJs = window.tree.MakeProfile();
    {
        std::ofstream{window.userJs};
    }
    std::error_code error;
    std::filesystem::resize_file(window.userJs, zephrix::platform::kReadWholeFileLimit + 1, error);
    QVERIFY2(!error, error.message().c_str());
    window.view->LoadAndShow();
    QVERIFY(QTest::qWaitForWindowExposed(window.view.get()));
    QTRY_COMPARE(window.seen.size(), std::size_t(1));
    const QString path = QString::fromStdString(window.userJs.string());
    QVERIFY2(window.seen[0].text.startsWith(QStringLiteral("The saved choices could not be read")),
             qPrintable(window.seen[0].text));
    QVERIFY2(window.seen[0].text.contains(path), qPrintable(window.seen[0].text));
    QVERIFY2(window.seen[0].text.contains(QStringLiteral("File too large")), qPrintable(window.seen[0].text));
    QCOMPARE(window.seen[0].icon, QMessageBox::Warning);
    QCOMPARE(window.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    window.answers = {QMessageBox::No};
    QTest::mouseClick(window.Find("cmdOptimized"), Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(2));
    QCOMPARE(window.seen[1].buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    QVERIFY2(window.seen[1].text.contains(path), qPrintable(window.seen[1].text));
    QCOMPARE(std::filesystem::file_size(window.userJs), zephrix::platform::kReadWholeFileLimit + 1);

    // Yes: the file it could not read is kept as user.def first (it may be
    // the user's own), said so, then written over.
    window.answers = {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Ok};
    QTest::mouseClick(window.Find("cmdOptimized"), Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(5));
    QVERIFY2(window.seen[3].text.startsWith(QStringLiteral("Your own user.js")), qPrintable(window.seen[3].text));
    QCOMPARE(window.seen[4].text, QStringLiteral("Your didezuv has been optimized successfuly"));
    QVERIFY(ReadBytes(window.userJs).ends_with("user_pref(\"didezuv.zephrix.speedmode\", 0);"));
    QCOMPARE(std::filesystem::file_size(window.userJs.parent_path() / "user.def"),
             zephrix::platform::kReadWholeFileLimit + 1);
    // Written once over it, the file is the window's own again: no question.
    QTest::mouseClick(window.Find("cmdOptimized"), Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(6));
    QCOMPARE(window.seen[5].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void QtViewTest::aSecondOptimizeWaitingDuringTheWriteRunsNested() {
    Window window(true, true, kOursFast);
    auto* optimize = window.Find<QPushButton>("cmdOptimized");
    // A second click waits in the queue while the first Optimize writes.
    const QPointF centre = QRectF(optimize->rect()).center();
    QCoreApplication::postEvent(optimize, new QMouseEvent(QEvent::MouseButtonPress, centre, optimize->mapToGlobal(centre),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(optimize, new QMouseEvent(QEvent::MouseButtonRelease, centre,
                                                          optimize->mapToGlobal(centre), Qt::LeftButton,
                                                          Qt::NoButton, Qt::NoModifier));
    optimize->click();
    QCOMPARE(window.seen.size(), std::size_t(2));
    QCOMPARE(window.seen[0].text, QStringLiteral("Your didezuv has been optimized successfuly"));
    QCOMPARE(window.seen[1].text, QStringLiteral("Your didezuv has been optimized successfuly"));
}

void QtViewTest::aboutAsksForTheWebPageAfterTheBox() {
    Window window(false);
    QTest::mouseClick(window.Find("cmdAbout"), Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(1));
    QCOMPARE(window.seen[0].title, QStringLiteral("About"));
    QCOMPARE(window.seen[0].icon, QMessageBox::Information);
    QVERIFY(window.seen[0].text.startsWith(QStringLiteral("Didezuv Zephrix v1.1.2\n\n")));
    QCOMPARE(window.opened.size(), std::size_t(1));
    // From a test program: the address set at build time, else the installed
    // help page (no help page lies beside a test program).
    const QString expected = *zephrix::version::kMakerUrl != '\0'
                                 ? QString::fromUtf8(zephrix::version::kMakerUrl)
                                 : QStringLiteral("file://") + QString::fromUtf8(zephrix::version::kInstalledHelpPage);
    QCOMPARE(window.opened[0], QUrl(expected));
}

// A user.js of the user's own: the first Optimize keeps it as user.def, says
// so, and Restore takes Backup's place at once (a Backup now would only
// overwrite the kept original), with the focus if Backup had it.
void QtViewTest::theFirstOptimizeKeepsTheOriginalAndRestoreTakesBackupsPlace() {
    Window window(true);
    auto* backup = window.Find<QPushButton>("cmdBackup");
    auto* restore = window.Find<QPushButton>("cmdRestore");
    QVERIFY(backup->isVisible());
    window.answers = {QMessageBox::Ok, QMessageBox::Ok};
    QTest::mouseClick(window.Find("cmdOptimized"), Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(2));
    QVERIFY2(window.seen[0].text.startsWith(QStringLiteral("Your own user.js")), qPrintable(window.seen[0].text));
    QCOMPARE(window.seen[1].text, QStringLiteral("Your didezuv has been optimized successfuly"));
    QVERIFY(!backup->isVisible());
    QVERIFY(restore->isVisible());
    QCOMPARE(ReadBytes(zephrix::UserDefPath(window.userJs.string())), std::string("user_pref(\"keep\", 1);\r\n"));
}

// After a restore the window shows what the restored file holds, so that the
// next Optimize does not silently undo the restore.
void QtViewTest::aRestoreShowsTheRestoredChoices() {
    Window window(true, false, kOursFast);
    const std::string saved =
        zephrix::ComposeUserJs(zephrix::kSlow,
                                       zephrix::ComposeMiscTweakBlock("false:true:true:false:true:true:250").value_or(""));
    WriteBytes(zephrix::UserDefPath(window.userJs.string()), saved);
    window.view->LoadAndShow();
    QVERIFY(QTest::qWaitForWindowExposed(window.view.get()));
    auto* restore = window.Find<QPushButton>("cmdRestore");
    QVERIFY(restore->isVisible());
    QVERIFY(window.Find<QRadioButton>("optSpeedUp(0)")->isChecked());
    window.answers = {QMessageBox::Ok};
    QTest::mouseClick(restore, Qt::LeftButton);
    QCOMPARE(ReadBytes(window.userJs), saved);
    QVERIFY(window.Find<QRadioButton>("optSpeedUp(2)")->isChecked());
    QVERIFY(window.Find<QRadioButton>("optMiscTweak(1)")->isChecked());
    QCOMPARE(window.Find<QSlider>("sldMiscTweak")->value(), 250);
    for (int k = 0; k < 6; ++k) {
        QVERIFY(window.Find<QCheckBox>(qPrintable(QStringLiteral("chkMiscTweak(%1)").arg(k)))->isChecked());
    }
}

void QtViewTest::backupThenRestore() {
    Window window(true);
    auto* backup = window.Find<QPushButton>("cmdBackup");
    auto* restore = window.Find<QPushButton>("cmdRestore");
    QVERIFY(backup->isVisible());
    QVERIFY(!restore->isVisible());
    QTest::mouseClick(backup, Qt::LeftButton);
    QVERIFY(window.seen.empty());
    QVERIFY(!backup->isVisible());
    QVERIFY(restore->isVisible());
    const std::filesystem::path userDef = zephrix::UserDefPath(window.userJs.string());
    QCOMPARE(ReadBytes(userDef), ReadBytes(window.userJs));

    // (The program's own: a restore keeps no copy of it.)
    WriteBytes(window.userJs, "user_pref(\"didezuv.zephrix.speedmode\", 2);\r\n");
    QTest::mouseClick(restore, Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(1));
    QCOMPARE(window.seen[0].text, QStringLiteral("Your settings has been restored successfuly"));
    QCOMPARE(window.seen[0].icon, QMessageBox::NoIcon);
    QCOMPARE(window.seen[0].title, QStringLiteral("Didezuv Zephrix"));
    QCOMPARE(ReadBytes(window.userJs), ReadBytes(userDef));
    QVERIFY(!backup->isVisible());
    QVERIFY(restore->isVisible());
}

void QtViewTest::messageBoxStyles_data() {
    QTest::addColumn<int>("messageIcon");
    QTest::addColumn<int>("messageButtons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    using M = QMessageBox;
    const int information = int(MessageIcon::Information);
    const int question = int(MessageIcon::Question);
    const int ok = int(MessageButtons::Ok);
    const int yesNo = int(MessageButtons::YesNo);
    QTest::newRow("information, OK") << information << ok << int(M::Information) << int(M::Ok) << int(M::Ok)
                                     << int(M::Ok) << int(MessageAnswer::Ok);
    QTest::newRow("closed another way") << information << ok << int(M::Information) << int(M::Ok) << int(M::Ok)
                                        << int(M::NoButton) << int(MessageAnswer::Ok);
    QTest::newRow("warning") << int(MessageIcon::Warning) << ok << int(M::Warning) << int(M::Ok) << int(M::Ok)
                             << int(M::Ok) << int(MessageAnswer::Ok);
    QTest::newRow("no icon") << int(MessageIcon::None) << ok << int(M::NoIcon) << int(M::Ok) << int(M::Ok)
                             << int(M::Ok) << int(MessageAnswer::Ok);
    QTest::newRow("question, Yes") << question << yesNo << int(M::Question) << int(M::Yes | M::No) << int(M::Yes)
                                   << int(M::Yes) << int(MessageAnswer::Yes);
    QTest::newRow("question, No") << question << yesNo << int(M::Question) << int(M::Yes | M::No) << int(M::Yes)
                                  << int(M::No) << int(MessageAnswer::No);
    QTest::newRow("question, closed") << question << yesNo << int(M::Question) << int(M::Yes | M::No) << int(M::Yes)
                                      << int(M::NoButton) << int(MessageAnswer::No);
    const int yesNoDefaultNo = int(MessageButtons::YesNoDefaultNo);
    QTest::newRow("no by default, Yes") << int(MessageIcon::Warning) << yesNoDefaultNo << int(M::Warning)
                                        << int(M::Yes | M::No) << int(M::No) << int(M::Yes) << int(MessageAnswer::Yes);
    QTest::newRow("no by default, closed") << int(MessageIcon::Warning) << yesNoDefaultNo << int(M::Warning)
                                           << int(M::Yes | M::No) << int(M::No) << int(M::NoButton)
                                           << int(MessageAnswer::No);
}

void QtViewTest::messageBoxStyles() {
    QFETCH(int, messageIcon);
    QFETCH(int, messageButtons);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, answer);
    QFETCH(int, result);
    Window window(false, false);
    window.answers = {QMessageBox::StandardButton(answer)};
    const Message message{"text", MessageIcon(messageIcon), MessageButtons(messageButtons), "title"};
    QCOMPARE(int(window.view->ShowMessageBox(message)), result);
    QCOMPARE(window.seen.size(), std::size_t(1));
    QCOMPARE(int(window.seen[0].icon), icon);
    QCOMPARE(int(window.seen[0].buttons), buttons);
    QCOMPARE(int(window.seen[0].defaultButton), defaultButton);
    QCOMPARE(window.seen[0].text, QStringLiteral("text"));
    QCOMPARE(window.seen[0].title, QStringLiteral("title"));
}

namespace {

// Saved choices: Medium, menus opening automatically after 250 ms.
const char kMediumAutomatic250[] =
    "user_pref(\"didezuv.zephrix.misctweak\", 0:1:1:0:1:1:00250);\r\n"
    "user_pref(\"didezuv.zephrix.speedmode\", 1);";

QWidget* Focused() { return QApplication::focusWidget(); }
QString FocusedName() { return Focused() != nullptr ? Focused()->objectName() : QStringLiteral("(none)"); }

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = Focused();
    QVERIFY2(target != nullptr, "nothing has the focus");
    QTest::keyClick(target, key, modifiers);
}

// The Tab walk from the tab strip round to it again.
QStringList TabWalk() {
    QStringList walk{FocusedName()};
    for (int i = 0; i < 40; ++i) {
        Press(Qt::Key_Tab);
        if (FocusedName() == walk.front()) break;
        walk << FocusedName();
    }
    return walk;
}

bool OnWayland() { return QGuiApplication::platformName() == QLatin1String("wayland"); }

void ShowWindowActive(Window& window) {
    if (OnWayland()) {
        // On Wayland only the compositor activates a window, when it gives it
        // the keyboard, and a headless one has no keyboard to give: the window
        // becomes the toolkit's active one here, and the keys below go the way
        // they go on any desktop.
        QVERIFY(QTest::qWaitForWindowExposed(window.view.get()));
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(window.view.get());
        QT_WARNING_POP
        QVERIFY(window.view->isActiveWindow());
        return;
    }
    window.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.view.get()));
}

}  // namespace

void QtViewTest::tabWalksOnlyWhatShowsAndEntersGroupsOnTheSelection() {
    // Medium and automatic menus were saved: Load selects them from code,
    // and Tab must still enter each group on its selected option.
    Window window(true, true, kMediumAutomatic250);
    ShowWindowActive(window);
    QCOMPARE(FocusedName(), QStringLiteral("TabStrip1"));
    QCOMPARE(TabWalk(), QStringList({"TabStrip1", "optSpeedUp(1)", "cmdSpeedUp(0)", "cmdSpeedUp(1)", "cmdSpeedUp(2)",
                                     "cmdOptimized", "cmdBackup", "cmdAbout"}));
    // The covered page is hidden and reads so.
    for (const char* name : {"chkMiscTweak(0)", "chkMiscTweak(5)", "optMiscTweak(0)", "sldMiscTweak"}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window.Find(name));
        QVERIFY2(face != nullptr && face->state().invisible, name);
    }

    Press(Qt::Key_Right);  // the tweaks page
    QCOMPARE(window.Find<QTabBar>("TabStrip1")->currentIndex(), 1);
    QCOMPARE(TabWalk(), QStringList({"TabStrip1", "chkMiscTweak(0)", "chkMiscTweak(1)", "chkMiscTweak(2)",
                                     "chkMiscTweak(3)", "chkMiscTweak(4)", "cmdOptimized", "sldMiscTweak",
                                     "cmdBackup", "optMiscTweak(1)", "chkMiscTweak(5)", "cmdAbout"}));
    QAccessibleInterface* fast = QAccessible::queryAccessibleInterface(window.Find("optSpeedUp(0)"));
    QVERIFY(fast->state().invisible);
}

// From start, by keyboard alone: Slow, two boxes changed, automatic menus
// after 10 ms, Optimize, the message confirmed with Return.
void QtViewTest::keyboardRoadFromStartToOptimize() {
    Window window(true, true, kOursFast);
    ShowWindowActive(window);
    // The message box is answered by the keyboard, inside its own modal loop.
    window.view->SetMessageBoxRunner([&window](QMessageBox& box) {
        window.seen.push_back({box.text(), box.windowTitle(), box.icon(), box.standardButtons(), QMessageBox::NoButton});
        QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Return); });
        return static_cast<QMessageBox::StandardButton>(box.exec());
    });
    QCOMPARE(FocusedName(), QStringLiteral("TabStrip1"));
    Press(Qt::Key_Tab);
    QCOMPARE(FocusedName(), QStringLiteral("optSpeedUp(0)"));
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    QCOMPARE(FocusedName(), QStringLiteral("optSpeedUp(2)"));
    QCOMPARE(window.view->Form().Fields().currentSpeedMode, 2);

    Press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(FocusedName(), QStringLiteral("TabStrip1"));
    Press(Qt::Key_Right);
    Press(Qt::Key_Tab);
    QCOMPARE(FocusedName(), QStringLiteral("chkMiscTweak(0)"));
    Press(Qt::Key_Space);  // checked
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    QCOMPARE(FocusedName(), QStringLiteral("chkMiscTweak(2)"));
    Press(Qt::Key_Space);  // unchecked
    for (int i = 0; i < 5; ++i) Press(Qt::Key_Tab);  // past the disabled slider
    QCOMPARE(FocusedName(), QStringLiteral("optMiscTweak(0)"));
    Press(Qt::Key_Down);
    QCOMPARE(FocusedName(), QStringLiteral("optMiscTweak(1)"));
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    Press(Qt::Key_Tab, Qt::ShiftModifier);  // past cmdBackup to the slider
    QCOMPARE(FocusedName(), QStringLiteral("sldMiscTweak"));
    Press(Qt::Key_PageUp);
    Press(Qt::Key_PageUp);
    QCOMPARE(window.Find<QLabel>("Label2")->text(), QStringLiteral("10 ms"));
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(FocusedName(), QStringLiteral("cmdOptimized"));
    Press(Qt::Key_Return);

    QCOMPARE(window.seen.size(), std::size_t(1));
    QCOMPARE(window.seen[0].text, QStringLiteral("Your didezuv has been optimized successfuly"));
    QCOMPARE(ReadBytes(window.userJs), ReadBytes(zephrix::test::DataFile("expected/slow_two_changed_10.js")));
}

// An option chosen through assistive technology is a user's choice: it
// reaches Form1 as a click does.
void QtViewTest::optionsArePressedThroughAssistiveTechnology() {
    Window window(false);
    QAccessibleInterface* slow = QAccessible::queryAccessibleInterface(window.Find("optSpeedUp(2)"));
    QVERIFY(slow->actionInterface() != nullptr);
    QVERIFY(slow->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    slow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(window.view->Form().Fields().currentSpeedMode, 2);
    QVERIFY(slow->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(window.Find("optSpeedUp(0)"))->state().checked);
}

void QtViewTest::focusIsAlwaysShown_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"TabStrip1", "optSpeedUp(0)", "cmdSpeedUp(0)", "cmdSpeedUp(2)", "chkMiscTweak(0)",
                             "cmdOptimized", "sldMiscTweak", "optMiscTweak(1)", "cmdAbout", "cmdBackup"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

// The control with the focus looks different from the same control without
// it, also when the focus came from the program rather than a key.
void QtViewTest::focusIsAlwaysShown() {
    QFETCH(QString, name);
    Window window(true, true, kMediumAutomatic250);
    ShowWindowActive(window);
    QWidget* widget = window.view->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    if (widget->parentWidget()->objectName() == "picMenu(1)") window.Find<QTabBar>("TabStrip1")->setCurrentIndex(1);
    QVERIFY(widget->isVisible());
    QWidget* other = window.Find(name == "cmdAbout" ? "cmdOptimized" : "cmdAbout");

    other->setFocus(Qt::MouseFocusReason);
    const QImage without = widget->grab().toImage();
    widget->setFocus(Qt::OtherFocusReason);
    QVERIFY(widget->hasFocus());
    const QImage with = widget->grab().toImage();
    QVERIFY2(with != without, "no focus mark");
}

void QtViewTest::accessibleNamesAndRoles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("description");
    const auto row = [](const char* name, QAccessible::Role role, const QString& accessibleName,
                        const QString& description = {}) {
        QTest::newRow(name) << QString::fromLatin1(name) << int(role) << accessibleName << description;
    };
    using A = QAccessible;
    row("TabStrip1", A::PageTabList, "SpeedUp Your Didezuv");  // the selected tab
    const char* speeds[] = {"Fast", "Medium", "Slow"};
    for (int i = 0; i < 3; ++i) {
        const QString option = QStringLiteral("optSpeedUp(%1)").arg(i);
        QTest::newRow(qPrintable(option)) << option << int(A::RadioButton) << QString() << QString();
        const QString button = QStringLiteral("cmdSpeedUp(%1)").arg(i);
        QTest::newRow(qPrintable(button)) << button << int(A::Button) << QString::fromLatin1(speeds[i])
                                          << QStringLiteral("=optSpeedUp(%1)").arg(i);
    }
    for (int k = 0; k < 6; ++k) {
        const QString box = QStringLiteral("chkMiscTweak(%1)").arg(k);
        QTest::newRow(qPrintable(box)) << box << int(A::CheckBox) << QString() << QString();
    }
    row("optMiscTweak(0)", A::RadioButton, {});
    row("optMiscTweak(1)", A::RadioButton, {});
    row("sldMiscTweak", A::Slider, "Menu speed");
    row("cmdOptimized", A::Button, "Optimize >>");
    row("cmdBackup", A::Button, "Backup Original Didezuv Settings (Recommended)");
    row("cmdRestore", A::Button, "Restore to Original Didezuv Settings");
    row("cmdAbout", A::Button, "About Didezuv Zephrix");
    row("Form1", A::Window, "Didezuv Zephrix - SpeedUp Your Didezuv Easily. Compatible with Didezuv v1.xx,v2.xx, and "
                            "v3.xx");
    for (const char* image : {"Image1", "Image2", "imgDidezuv"}) row(image, A::Graphic, {});
}

// Every control a screen reader reaches has a name and the right role. An
// empty expected name means: the control's own caption.
void QtViewTest::accessibleNamesAndRoles() {
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, accessibleName);
    QFETCH(QString, description);
    Window window(true, true, kMediumAutomatic250);
    QWidget* widget = name == "Form1" ? window.view.get() : window.view->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face != nullptr);
    QCOMPARE(int(face->role()), role);
    const QString spoken = face->text(QAccessible::Name);
    if (role == QAccessible::Graphic) {
        // Decoration only: nothing to read.
        QVERIFY2(spoken.isEmpty(), qPrintable(spoken));
        return;
    }
    QCOMPARE(spoken, accessibleName.isEmpty() ? Caption(widget) : accessibleName);
    QVERIFY(!spoken.isEmpty());
    if (description.startsWith(u'=')) {
        QCOMPARE(face->text(QAccessible::Description), Caption(window.view->findChild<QWidget*>(description.mid(1))));
    }
    // Each control reports the rectangle it really takes, wrapped captions included.
    if (widget->parentWidget() != nullptr && widget->parentWidget()->objectName() == "picMenu(1)") {
        window.Find<QTabBar>("TabStrip1")->setCurrentIndex(1);
    }
    if (!widget->isWindow() && widget->isVisible()) QCOMPARE(face->rect(), QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));

    if (name == "TabStrip1") {
        QVERIFY(face->childCount() >= 2);  // the tabs, then its scroll buttons
        QCOMPARE(face->child(0)->text(QAccessible::Name), QStringLiteral("SpeedUp Your Didezuv"));
        QCOMPARE(face->child(1)->text(QAccessible::Name), QStringLiteral("Miscellaneous Didezuv Tweaks"));
    }
    if (name == "sldMiscTweak") {
        // The value reads as the label beside the slider shows it.
        QCOMPARE(face->text(QAccessible::Value), QStringLiteral("250 ms"));
        QAccessibleValueInterface* value = face->valueInterface();
        QVERIFY(value != nullptr);
        QCOMPARE(value->currentValue().toInt(), 250);
        QCOMPARE(value->maximumValue().toInt(), 1200);
        // A screen reader gets the value as a number; the unit comes with the
        // description, which follows the slider.
        QCOMPARE(face->text(QAccessible::Description), QStringLiteral("250 ms"));
        auto* slider = window.Find<QSlider>("sldMiscTweak");
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(face->text(QAccessible::Value), window.Find<QLabel>("Label2")->text());
        QCOMPARE(face->text(QAccessible::Value), QStringLiteral("251 ms"));
        QCOMPARE(face->text(QAccessible::Description), QStringLiteral("251 ms"));
        // Labelled by the frame it lies in.
        QStringList labels;
        for (const auto& [label, relation] : face->relations(QAccessible::Label)) {
            labels << label->text(QAccessible::Name);
        }
        QCOMPARE(labels, QStringList{QStringLiteral("Menu speed")});
    }
    if (role == QAccessible::RadioButton) {
        // Each option group reads as labelled by its frame.
        QStringList labels;
        for (const auto& [label, relation] : face->relations(QAccessible::Label)) {
            labels << label->text(QAccessible::Name);
        }
        const QString frame = name.startsWith(QStringLiteral("optSpeedUp")) ? QStringLiteral("Select Your Internet Speed mode")
                                                                           : QStringLiteral("Menu speed");
        QCOMPARE(labels, QStringList{frame});
        QVERIFY(face->state().checkable);
        QCOMPARE(bool(face->state().checked), qobject_cast<QRadioButton*>(widget)->isChecked());
    }
}

namespace {

double Luminance(const QColor& colour) {
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette DarkPalette() {
    QPalette dark;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(32, 32, 32));
        dark.setColor(group, QPalette::WindowText, QColor(230, 230, 230));
        dark.setColor(group, QPalette::Base, QColor(20, 20, 20));
        dark.setColor(group, QPalette::Text, QColor(230, 230, 230));
        dark.setColor(group, QPalette::Button, QColor(45, 45, 45));
        dark.setColor(group, QPalette::ButtonText, QColor(230, 230, 230));
    }
    return dark;
}

// The ground a control's text lies on: its own where it paints one, else that
// of the nearest container that fills its background.
QColor GroundOf(QWidget* widget) {
    if (qobject_cast<QPushButton*>(widget) != nullptr) return widget->palette().color(QPalette::Button);
    for (QWidget* at = widget->parentWidget(); at != nullptr; at = at->parentWidget()) {
        if (at->autoFillBackground() || at->isWindow()) return at->palette().color(at->backgroundRole());
    }
    return widget->palette().color(widget->backgroundRole());
}

}  // namespace

void QtViewTest::labelsReadableUnderDarkAndLightPalettes_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark desktop") << true;
    QTest::newRow("light desktop") << false;
}

// WCAG AA: every caption's text against its ground at least 4.5:1, whatever
// the desktop's palette.
void QtViewTest::labelsReadableUnderDarkAndLightPalettes() {
    QFETCH(bool, dark);
    const QPalette desktop = QApplication::palette();
    struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{desktop};
    QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());

    // Automatic menus saved, so that the delay labels are enabled too.
    Window window(true, true, kMediumAutomatic250);
    int checked = 0;
    for (QWidget* widget : window.view->findChildren<QWidget*>()) {
        if (Caption(widget).isEmpty() && qobject_cast<QTabBar*>(widget) == nullptr) continue;
        QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
        const QColor text = widget->palette().color(widget->foregroundRole());
        const QColor ground = GroundOf(widget);
        const double ratio = Contrast(text, ground);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                              .arg(widget->objectName(), text.name(), ground.name())
                                              .arg(ratio, 0, 'f', 2)));
        ++checked;
    }
    QVERIFY(checked > 20);
    // The window is drawn with its own light ground: the dark red labels keep it.
    QVERIFY(Luminance(window.view->palette().color(QPalette::Window)) > 0.5);
}

// Space on the focused Backup button: Restore takes its place and the focus
// with it, so that the keyboard goes on from there (Return restores).
void QtViewTest::afterABackupByKeyboardTheFocusIsOnRestore() {
    Window window(true);
    ShowWindowActive(window);
    for (int i = 0; i < 20 && FocusedName() != QStringLiteral("cmdBackup"); ++i) Press(Qt::Key_Tab);
    QCOMPARE(FocusedName(), QStringLiteral("cmdBackup"));
    Press(Qt::Key_Space);
    QVERIFY(window.Find("cmdRestore")->isVisible());
    QVERIFY(!window.Find("cmdBackup")->isVisible());
    QCOMPARE(FocusedName(), QStringLiteral("cmdRestore"));
    QVERIFY(window.seen.empty());

    WriteBytes(window.userJs, "user_pref(\"didezuv.zephrix.speedmode\", 2);\r\n");
    Press(Qt::Key_Return);
    QCOMPARE(window.seen.size(), std::size_t(1));
    QCOMPARE(window.seen[0].text, QStringLiteral("Your settings has been restored successfuly"));
    QCOMPARE(ReadBytes(window.userJs), std::string("user_pref(\"keep\", 1);\r\n"));
    // The next Tab goes on from Restore's place in the tab order.
    Press(Qt::Key_Tab);
    QCOMPARE(FocusedName(), QStringLiteral("cmdAbout"));
}

// Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab and
// Ctrl+Page Up back, round from the last to the first, whichever control has
// the focus; the switch is the tab strip's (Form1's page switch runs). A
// control of the page that goes away hands the focus to the tabs; Page Down
// with Ctrl does not move the slider.
void QtViewTest::ctrlTabAndCtrlPageDownSwitchThePages() {
    Window window(true, true, kMediumAutomatic250);
    ShowWindowActive(window);
    auto* tabs = window.Find<QTabBar>("TabStrip1");
    const auto onPage = [&window, tabs](int page) {
        return tabs->currentIndex() == page && window.Find("picMenu(0)")->isVisible() == (page == 0) &&
               window.Find("picMenu(1)")->isVisible() == (page == 1);
    };
    QCOMPARE(FocusedName(), QStringLiteral("TabStrip1"));
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Step steps[] = {
        {Qt::Key_Tab, ctrl, 1},          {Qt::Key_Tab, ctrl, 0},  // round again
        {Qt::Key_Backtab, ctrlShift, 1}, {Qt::Key_Backtab, ctrlShift, 0},
        {Qt::Key_PageDown, ctrl, 1},     {Qt::Key_PageUp, ctrl, 0},
        {Qt::Key_PageUp, ctrl, 1},
    };
    for (const Step& step : steps) {
        Press(step.key, step.modifiers);
        QVERIFY2(onPage(step.page), qPrintable(QStringLiteral("key %1 to page %2").arg(step.key).arg(step.page + 1)));
    }
    QCOMPARE(FocusedName(), QStringLiteral("TabStrip1"));

    // From the slider on the tweaks page: back to the speed page, the focus
    // on the tabs, the slider where it was.
    auto* slider = window.Find<QSlider>("sldMiscTweak");
    slider->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_PageDown, ctrl);
    QVERIFY(onPage(0));
    QCOMPARE(slider->value(), 250);
    QCOMPARE(window.Find<QLabel>("Label2")->text(), QStringLiteral("250 ms"));
    QCOMPARE(FocusedName(), QStringLiteral("TabStrip1"));
    // A control outside the pages keeps the focus.
    window.Find("cmdOptimized")->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Tab, ctrl);
    QVERIFY(onPage(1));
    QCOMPARE(FocusedName(), QStringLiteral("cmdOptimized"));
    // A plain Tab still walks the controls.
    Press(Qt::Key_Tab);
    QCOMPARE(FocusedName(), QStringLiteral("sldMiscTweak"));
    QVERIFY(onPage(1));
}

namespace {

// A desktop whose style puts the standard icons on a dialog's buttons (as
// the generic desktop theme of X11 does; it has none for Retry), or one whose
// style puts none there.
class DialogButtonIcons : public QProxyStyle {
public:
    explicit DialogButtonIcons(bool shown) : QProxyStyle(QStringLiteral("Fusion")), shown_(shown) {}
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* data = nullptr) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return shown_ ? 1 : 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    bool shown_;
};

}  // namespace

void QtViewTest::messageBoxButtonsShowIconsOnAllOrNone_data() {
    QTest::addColumn<bool>("iconsOnButtons");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expected");  // how many of the buttons show an icon
    const int ok = int(MessageButtons::Ok);
    const int yesNo = int(MessageButtons::YesNoDefaultNo);
    const int retryCancel = int(MessageButtons::RetryCancel);
    QTest::newRow("desktop with icons, OK") << true << ok << 1;
    QTest::newRow("desktop with icons, Yes and No") << true << yesNo << 2;
    QTest::newRow("desktop with icons, Retry and Cancel: Retry has none") << true << retryCancel << 0;
    QTest::newRow("desktop without icons, Retry and Cancel") << false << retryCancel << 0;
    QTest::newRow("desktop without icons, OK") << false << ok << 0;
}

void QtViewTest::messageBoxButtonsShowIconsOnAllOrNone() {
    QFETCH(bool, iconsOnButtons);
    QFETCH(int, buttons);
    QFETCH(int, expected);
    struct RestoreStyle {
        ~RestoreStyle() { QApplication::setStyle(QStringLiteral("Fusion")); }
    } restore;
    QApplication::setStyle(new DialogButtonIcons(iconsOnButtons));
    Window window(false, false);
    window.answers = {QMessageBox::Ok};
    window.view->ShowMessageBox(Message{"text", MessageIcon::Warning, MessageButtons(buttons), "title"});
    QCOMPARE(window.seen.size(), std::size_t(1));
    QCOMPARE(window.seen[0].buttonsWithIcons, expected);
}

// What the slider draws (its track, and its thumb at either end) keeps
// clear of the text of "Fast" and "Slow" beside it, at the window's scale.
void QtViewTest::theSliderKeepsClearOfFastAndSlow() {
    Window window(true, true, kMediumAutomatic250);
    window.Find<QTabBar>("TabStrip1")->setCurrentIndex(1);
    auto* slider = window.Find<QSlider>("sldMiscTweak");
    QWidget* page = window.Find("picMenu(1)");
    // The slider's own style option, as it draws itself.
    struct Peek : QSlider {
        static QStyleOptionSlider Option(QSlider* slider) {
            QStyleOptionSlider option;
            (slider->*(&Peek::initStyleOption))(&option);
            return option;
        }
    };
    QRect drawn;
    for (const int value : {slider->minimum(), slider->maximum()}) {
        QStyleOptionSlider option = Peek::Option(slider);
        option.sliderPosition = value;
        option.sliderValue = value;
        for (const QStyle::SubControl part : {QStyle::SC_SliderGroove, QStyle::SC_SliderHandle}) {
            const QRect rect = slider->style()->subControlRect(QStyle::CC_Slider, &option, part, slider);
            drawn |= QRect(slider->mapTo(page, rect.topLeft()), rect.size());
        }
    }
    for (const char* name : {"Label3", "Label4"}) {
        auto* label = window.Find<QLabel>(name);
        const QRect text = label->fontMetrics().boundingRect(label->contentsRect(),
                                                             int(label->alignment()) | Qt::TextWordWrap, label->text());
        const QRect ink(label->mapTo(page, text.topLeft()), text.size());
        const int gap = std::max(ink.left() - drawn.right(), drawn.left() - ink.right()) - 1;
        QVERIFY2(gap >= 4, qPrintable(QStringLiteral("%1 (%2) is %3 px from the slider's track and thumb")
                                          .arg(QString::fromLatin1(name), label->text())
                                          .arg(gap)));
    }
}

namespace {

// How far apart two pictures of one size are: the mean difference of their
// colour channels, 0 to 255.
double Difference(const QImage& a, const QImage& b) {
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    if (first.size() != second.size() || first.isNull()) return 255;
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * first.width() * first.height());
}

// Which of a picture's two sizes `shown` (as the screen has it) was made from:
// 2 when it is nearer to the double-size picture, 1 otherwise.
int MadeFrom(const QImage& shown, const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    const QImage single(QStringLiteral(":/pictures/") + name);
    const QImage doubleSize(QStringLiteral(":/pictures/") + name.left(dot) + QStringLiteral("@2x") + name.mid(dot));
    const auto at = [&shown](const QImage& source) {
        return source.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    return Difference(shown, at(doubleSize)) < Difference(shown, at(single)) ? 2 : 1;
}

}  // namespace

// The pictures are drawn for the screen's pixels: from the double-size ones
// wherever a pixel of the window takes more than one of the screen's, the
// banner at its place and the cars as large as fits inside their buttons.
void QtViewTest::picturesFollowThePixelDensity() {
    Window window(false);
    const qreal density = window.view->devicePixelRatioF();
    const int expected = density > 1.0 ? 2 : 1;
    const QImage banner = window.view->grab(QRect(0, 0, 640, 101)).toImage();
    QCOMPARE(banner.size(), QSize(qRound(640 * density), qRound(101 * density)));
    QCOMPARE(MadeFrom(banner, QStringLiteral("banner.jpg")), expected);
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("cmdSpeedUp(%1)").arg(i);
        auto* button = dynamic_cast<zephrix::ui::qt::PictureButton*>(window.view->findChild<QWidget*>(name));
        QVERIFY2(button != nullptr, qPrintable(name));
        // Inside the room the margin leaves, filling it across or down.
        const QRect drawn = button->PictureRect();
        QRect room(QPoint(), button->iconSize());
        room.moveCenter(button->rect().center());
        QVERIFY2(room.contains(drawn), qPrintable(name));
        QVERIFY2(drawn.width() >= room.width() - 1 || drawn.height() >= room.height() - 1, qPrintable(name));
        const QString picture = QString::fromLatin1(
            zephrix::ui::PictureFileName(zephrix::ui::FindLayout(zephrix::ui::Control::cmdSpeedUp, i)->picture));
        QCOMPARE(MadeFrom(button->grab(drawn).toImage(), picture), expected);
    }
}

namespace {

// Points at a place of the window as the toolkit does when the mouse rests
// there: the help event goes to the widget under it and on to its parents.
void RestMouseAt(QtFormView& view, QPoint at) {
    QWidget* under = view.childAt(at);
    QWidget* target = under != nullptr ? under : &view;
    const QPoint local = target->mapFrom(&view, at);
    QHelpEvent help(QEvent::ToolTip, local, target->mapToGlobal(local));
    QApplication::sendEvent(target, &help);
}

}  // namespace

// The window says which profile it works on where it keeps out of the
// layout's way: to a screen reader as its description, to the mouse as the
// banner's tooltip (over the banner's images too), nowhere else.
void QtViewTest::theWindowTellsWhichProfileItWorksOn() {
    Window window(true);
    const QString folder = QString::fromStdString(window.userJs.parent_path().string());
    const QString expected = QStringLiteral("Didezuv profile: default (marked Default=1)\n") + folder;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window.view.get());
    QVERIFY(face != nullptr);
    QCOMPARE(face->text(QAccessible::Description), expected);

    const QRect banner = window.view->BannerArea();
    QCOMPARE(banner, QRect(0, 0, 640, 101));
    QWidget* logo = window.Find("imgDidezuv");
    QVERIFY(logo != nullptr);
    for (const QPoint at : {QPoint(20, 20), logo->geometry().center(), QPoint(639, 100)}) {
        QToolTip::hideText();
        RestMouseAt(*window.view, at);
        QTRY_VERIFY2(QToolTip::isVisible(), qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
        QCOMPARE(QToolTip::text(), expected);
    }
    // Below the banner the controls keep their own (none): no profile tip.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    RestMouseAt(*window.view, window.Find("Label1")->geometry().center() + window.Find("picMenu(0)")->pos());
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());

    // Without a Didezuv installation: why there is no profile.
    Window none(false);
    QAccessibleInterface* noneFace = QAccessible::queryAccessibleInterface(none.view.get());
    QVERIFY2(noneFace->text(QAccessible::Description).startsWith(QStringLiteral("No Didezuv profile was found: ")),
             qPrintable(noneFace->text(QAccessible::Description)));
}

// Run by the superuser on a profile recorded with IsRelative=0 in another
// user's folder: the window reads nothing there and writes nothing, and says
// so in one line, as the command-line tool refuses the same profile.
void QtViewTest::asTheSuperuserAProfileOfAnotherUserIsRefused() {
    if (::geteuid() != 0) QSKIP("needs the superuser, who alone can open a profile of another user");
    const struct passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == 0) QSKIP("the system has no unprivileged user 'nobody'");
    Window window(false, false);
    const std::filesystem::path theirs = window.tree.Root() / "theirs";
    std::filesystem::create_directories(window.tree.DidezuvFolder());
    std::filesystem::create_directories(theirs);
    const std::string saved = "user_pref(\"didezuv.zephrix.misctweak\", 1:0:0:1:0:0:00600);\r\n"
                              "user_pref(\"didezuv.zephrix.speedmode\", 2);";
    WriteBytes(theirs / "user.js", saved);
    WriteBytes(theirs / "user.def", "their backup");
    for (const auto& path : {theirs, theirs / "user.js", theirs / "user.def"}) {
        QCOMPARE(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    window.tree.WriteProfilesIni("[Profile0]\nName=theirs\nIsRelative=0\nPath=" + theirs.string() + "\nDefault=1\n");

    window.view->LoadAndShow();
    QVERIFY(QTest::qWaitForWindowExposed(window.view.get()));
    QTRY_COMPARE(window.seen.size(), std::size_t(1));
    const QString refusal = window.seen[0].text;
    QVERIFY2(refusal.startsWith(QStringLiteral("Could not open the profile: ") + QString::fromStdString(theirs.string()) +
                                QStringLiteral(": the profile folder belongs to nobody")),
             qPrintable(refusal));
    QVERIFY2(!refusal.contains(u'\n'), qPrintable(refusal));
    QCOMPARE(window.seen[0].icon, QMessageBox::Warning);
    // Nothing was read: the window starts as on a first start, not with
    // their Slow and their tweaks; it names the profile and the refusal.
    QCOMPARE(window.view->Form().Fields().preferenceFilePath, std::string());
    QVERIFY(window.Find<QRadioButton>("optSpeedUp(0)")->isChecked());
    QVERIFY(!window.Find<QCheckBox>("chkMiscTweak(0)")->isChecked());
    QVERIFY(window.Find("cmdBackup")->isHidden());
    QVERIFY(window.Find("cmdRestore")->isHidden());
    const QString description =
        QAccessible::queryAccessibleInterface(window.view.get())->text(QAccessible::Description);
    QVERIFY2(description.startsWith(QStringLiteral("Didezuv profile: theirs (marked Default=1)\n")), qPrintable(description));
    QVERIFY2(description.contains(QStringLiteral("belongs to nobody")), qPrintable(description));

    // Nor does Optimize write there.
    QTest::mouseClick(window.Find("cmdOptimized"), Qt::LeftButton);
    QCOMPARE(window.seen.size(), std::size_t(2));
    QVERIFY2(window.seen[1].text.startsWith(QStringLiteral("Didezuv was not optimized.")), qPrintable(window.seen[1].text));
    QVERIFY2(window.seen[1].text.contains(QStringLiteral("belongs to nobody")), qPrintable(window.seen[1].text));
    QCOMPARE(ReadBytes(theirs / "user.js"), saved);
    QCOMPARE(ReadBytes(theirs / "user.def"), std::string("their backup"));
    QCOMPARE(zephrix::test::ListFolder(theirs), (std::vector<std::string>{"user.def", "user.js"}));
    // Backup and restore, were they reached, touch nothing either.
    window.view->Form().cmdBackup_Click();
    window.view->Form().cmdRestore_Click();
    QCOMPARE(window.seen.size(), std::size_t(4));
    QCOMPARE(ReadBytes(theirs / "user.js"), saved);
    QCOMPARE(zephrix::test::ListFolder(theirs), (std::vector<std::string>{"user.def", "user.js"}));
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QtViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_view_test.moc"
