/*
 * Holds the test seam's state, which the platform implementations read before each file-system
 * call. FailNthCall sets the target and resets the counter.
 */
#include "platform/platform.h"

namespace zephrix::platform::testing {
namespace {
long failAt = 0;
long counted = 0;
void (*callHook)(std::string_view) = nullptr;
bool unnamedAllowed = true;
bool recordLocksAllowed = true;
}  // namespace

void FailNthCall(long n) {
    failAt = n;
    counted = 0;
}

long CallsCounted() { return counted; }

void SetCallHook(void (*hook)(std::string_view operation)) { callHook = hook; }

void AllowUnnamedTemporaryFiles(bool allowed) { unnamedAllowed = allowed; }

bool UnnamedTemporaryFilesAllowed() { return unnamedAllowed; }

void AllowRecordLocks(bool allowed) { recordLocksAllowed = allowed; }

bool RecordLocksAllowed() { return recordLocksAllowed; }

bool ShouldFail(std::string_view operation, Failure* failure) {
    ++counted;
    if (callHook != nullptr) callHook(operation);
    // Only the call whose count equals failAt fails; the calls after it succeed again. A failAt of
    // 0 or less never fails.
    if (failAt <= 0 || counted != failAt) return false;
    FailWith(failure, FailureKind::kSystem, "injected fault in " + std::string(operation));
    return true;
}

}  // namespace zephrix::platform::testing
