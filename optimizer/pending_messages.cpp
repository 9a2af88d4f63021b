#include "optimizer/pending_messages.h"

#include <utility>

namespace zephrix {
namespace {
std::function<void()>& Hook() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void SetPendingMessagesHook(std::function<void()> hook) { Hook() = std::move(hook); }

void ProcessPendingMessages() {
    // A copy, so that a handler that runs inside may replace the hook safely.
    const std::function<void()> hook = Hook();
    if (hook) hook();
}

}  // namespace zephrix
