#pragma once

// A FormView without a toolkit: it keeps every control's state in memory,
// starts from the design-time states of the layout table, behaves like the
// real controls where Form1 relies on it (option groups, the slider's range)
// and records the message boxes and web addresses. Like every view it never
// calls back into Form1 for a change made through its Set operations.

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "optimizer/backup_restore.h"
#include "ui/form1.h"
#include "ui/form1_layout.h"

namespace zephrix::test {

class FakeFormView : public ui::FormView {
public:
    using Control = ui::Control;

    FakeFormView() {
        for (const ui::ControlLayout& row : ui::Form1Layout()) {
            const Key key{row.control, row.index};
            enabled_[key] = row.enabled;
            visible_[key] = row.visible;
            captions_[key] = std::string(row.caption);
            if (row.kind == ui::ControlKind::CheckBox) checks_[key] = row.selected ? kChecked : kUnchecked;
            if (row.kind == ui::ControlKind::OptionButton) options_[key] = row.selected;
        }
    }

    // What the user does, before the view raises the handler.
    void UserSetsCheck(int index, CheckState state) { checks_[{Control::chkMiscTweak, index}] = state; }
    void UserMovesSlider(std::int32_t value) { slider_ = std::clamp(value, kMinMenuDelay, kMaxMenuDelay); }
    void UserSelectsTab(int tab) { selectedTab_ = tab; }

    // Answers for the next message boxes, in order; OK when none is queued.
    std::deque<MessageAnswer> answers;
    std::vector<Message> messages;
    std::vector<std::string> webAddresses;
    // Every message box and web address, in the order they happened.
    std::vector<std::string> events;
    int pendingMessageRuns = 0;
    // The last profile text Form1 gave.
    std::string profileText;
    std::function<void()> onPendingMessages;
    // Runs when a message box shows, before it is answered.
    std::function<void(const Message&)> onMessage;

    CheckState GetCheckState(Control control, int index) override { return checks_.at({control, index}); }
    void SetCheckState(Control control, int index, CheckState state) override { checks_.at({control, index}) = state; }
    bool IsOptionSelected(Control control, int index) { return options_.at({control, index}); }
    void SelectOption(Control control, int index) override {
        options_.at({control, index});  // must exist
        for (auto& [key, selected] : options_) {
            if (key.first == control) selected = key.second == index;
        }
    }
    std::int32_t GetSliderValue(Control /*control*/) override { return slider_; }
    void SetSliderValue(Control /*control*/, std::int32_t value) override { slider_ = std::clamp(value, kMinMenuDelay, kMaxMenuDelay); }
    bool IsEnabled(Control control, int index) { return enabled_.at({control, index}); }
    void SetEnabled(Control control, int index, bool enabled) override { enabled_.at({control, index}) = enabled; }
    bool IsVisible(Control control, int index) { return visible_.at({control, index}); }
    void SetVisible(Control control, int index, bool visible) override { visible_.at({control, index}) = visible; }
    std::string GetCaption(Control control, int index) { return captions_.at({control, index}); }
    void SetCaption(Control control, int index, const std::string& caption) override {
        captions_.at({control, index}) = caption;
    }
    int SelectedTab(Control /*control*/) override { return selectedTab_; }
    MessageAnswer ShowMessageBox(const Message& message) override {
        messages.push_back(message);
        events.push_back("message: " + message.text);
        if (onMessage) onMessage(message);
        if (answers.empty()) return MessageAnswer::Ok;
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void OpenWebAddress(const std::string& address) override {
        webAddresses.push_back(address);
        events.push_back("web: " + address);
    }
    void SetProfileText(const std::string& text) override {
        profileText = text;
        events.push_back("profile: " + text);
    }
    void ProcessPendingMessages() override {
        ++pendingMessageRuns;
        if (onPendingMessages) {
            // Runs once: what was pending is handled.
            auto pending = std::move(onPendingMessages);
            onPendingMessages = nullptr;
            pending();
        }
    }

    // Everything a handler may change, to compare before and after.
    auto Snapshot() const { return std::tuple(checks_, options_, slider_, enabled_, visible_, captions_, selectedTab_); }

private:
    using Key = std::pair<Control, int>;
    std::map<Key, CheckState> checks_;
    std::map<Key, bool> options_;
    std::map<Key, bool> enabled_;
    std::map<Key, bool> visible_;
    std::map<Key, std::string> captions_;
    std::int32_t slider_ = 0;
    int selectedTab_ = 1;
};

}  // namespace zephrix::test
