#pragma once

// The Qt 6 Widgets view of Form1: builds the window's controls from the
// layout table (twips / 15 = pixels), names each widget after its control
// ("cmdAbout", "chkMiscTweak(3)"), and forwards the user's events to Form1.
// Changes made by Form1 go through the FormView operations, which block the
// widgets' signals while they run (see ui/form1.h for the rule).

#include <QMessageBox>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "ui/form1.h"
#include "ui/form1_layout.h"

namespace zephrix::ui::qt {

class WindowStyle;

class QtFormView : public QWidget, public FormView {
public:
    // Creates the window object: Form1's Initialize runs, then the controls
    // are built in their design-time state.
    explicit QtFormView(QWidget* parent = nullptr);
    ~QtFormView() override;

    Form1& Form() { return *form_; }

    // Runs Form1's Load, then shows the window centred on its screen with the
    // first tab selected.
    void LoadAndShow();

    // The widget of a control; nullptr for an unknown one.
    QWidget* ControlWidget(Control control, int index = 0) const;

    // Runs a prepared modal message box and gives back the standard button
    // that closed it. Tests replace it, so that no modal loop ever blocks.
    using MessageBoxRunner = std::function<QMessageBox::StandardButton(QMessageBox& box)>;
    void SetMessageBoxRunner(MessageBoxRunner runner) { messageBoxRunner_ = std::move(runner); }

    // Hands a web address to the desktop (QDesktopServices::openUrl unless
    // replaced; tests replace it so that no browser ever starts).
    using WebOpener = std::function<void(const QUrl& address)>;
    void SetWebOpener(WebOpener opener) { webOpener_ = std::move(opener); }

    // Ends the application's event loop right after the window's first frame
    // is painted (for start-up measurements).
    void QuitAfterFirstFrame() { quitAfterFirstFrame_ = true; }

    // The picture of `name` ("banner.jpg") for this screen's pixel density:
    // the double-size variant where the density is above 1.
    QPixmap LoadPicture(const QString& name) const;

    // FormView
    CheckState GetCheckState(Control control, int index) override;
    void SetCheckState(Control control, int index, CheckState state) override;
    void SelectOption(Control control, int index) override;
    std::int32_t GetSliderValue(Control control) override;
    void SetSliderValue(Control control, std::int32_t value) override;
    void SetEnabled(Control control, int index, bool enabled) override;
    void SetVisible(Control control, int index, bool visible) override;
    void SetCaption(Control control, int index, const std::string& caption) override;
    int SelectedTab(Control control) override;
    MessageAnswer ShowMessageBox(const Message& message) override;
    void OpenWebAddress(const std::string& address) override;
    void ProcessPendingMessages() override;
    // The window's accessible description, and the tooltip of the banner.
    void SetProfileText(const std::string& text) override;

    // Where the banner lies in the window.
    QRect BannerArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Over the banner (its images included), the tooltip is the profile's.
    bool event(QEvent* event) override;

private:
    void BuildControls();
    QWidget* CreateControlWidget(const ControlLayout& row, QWidget* container);
    void SetUpControl(const ControlLayout& row, QWidget* widget);
    void StackControls();
    void ChainTabOrder();
    void ConnectEvents();
    // Ctrl+Tab and Ctrl+Page Down to the next tab page, Ctrl+Shift+Tab and
    // Ctrl+Page Up back, as a tab control's window switches them.
    void AddPageKeys();
    void SwitchPage(bool backwards);
    template <typename Widget>
    Widget* As(Control control, int index) const;

    WindowStyle* style_ = nullptr;  // owned by the window
    std::unique_ptr<Form1> form_;
    std::map<std::pair<Control, int>, QWidget*> controls_;
    QPixmap banner_;
    QPixmap bannerDoubleSize_;
    QString profileText_;
    MessageBoxRunner messageBoxRunner_;
    WebOpener webOpener_;
    bool quitAfterFirstFrame_ = false;
    bool firstFramePainted_ = false;
    // The place of a control that lost the focus by being hidden, until the
    // control that takes its place shows (in this turn of the event loop).
    const ControlLayout* focusLeft_ = nullptr;
};

}  // namespace zephrix::ui::qt
