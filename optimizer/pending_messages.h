#pragma once

#include <functional>

namespace zephrix {

// The preference file's readers and writers let the window process its
// pending messages once at the end of their normal path. The window sets the
// hook; without one (the command-line tool) nothing happens.
void SetPendingMessagesHook(std::function<void()> hook);
void ProcessPendingMessages();

}  // namespace zephrix
