#pragma once

// The modal message boxes the core asks for, by name. Each view turns them
// into its toolkit's own box (the Win32 view into its style numbers, the Qt
// view into its enums), the command-line tool into lines and prompts.

#include <functional>
#include <string>

namespace zephrix {

enum class MessageIcon { None, Information, Question, Warning };

// Ok: one OK button, which is also the answer however the box is closed.
// YesNo: Yes is the default button; closing the box in any other way
// answers No. RetryCancel: Retry is the default button; closing the box in
// any other way answers Cancel. YesNoDefaultNo: as YesNo, but No is the
// default button, for a question whose Yes cannot be undone.
enum class MessageButtons { Ok, YesNo, RetryCancel, YesNoDefaultNo };

enum class MessageAnswer { Ok, Yes, No, Retry, Cancel };

struct Message {
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // Empty: the application title.
    std::string title;
    friend bool operator==(const Message&, const Message&) = default;
};

// Shows a message modally and gives the answer.
using MessageBoxFunction = std::function<MessageAnswer(const Message& message)>;

}  // namespace zephrix
