#include "platform/platform.h"

namespace zephrix::platform::testing {
namespace {
long failAt = 0;
long counted = 0;
}  // namespace

void FailNthCall(long n) {
    failAt = n;
    counted = 0;
}

long CallsCounted() { return counted; }

bool ShouldFail(std::string_view operation, std::string* reason) {
    ++counted;
    if (failAt <= 0 || counted != failAt) return false;
    if (reason != nullptr) *reason = "injected fault in " + std::string(operation);
    return true;
}

}  // namespace zephrix::platform::testing
