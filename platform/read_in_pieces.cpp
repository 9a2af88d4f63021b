#include "platform/read_in_pieces.h"

#include <new>

#include "platform/platform.h"

namespace zephrix::platform {
namespace {

bool TooLarge(std::string& bytes, Failure* failure) {
    bytes.clear();
    FailWith(failure, FailureKind::kTooLarge, "File too large");
    return false;
}

// The memory for the bytes could not be had: a failure like any other, so
// that a file too big for what the system gives ends the work with one line.
bool OutOfMemory(std::string& bytes, Failure* failure) {
    std::string().swap(bytes);
    FailWith(failure, FailureKind::kOutOfMemory, "Not enough memory to read it");
    return false;
}

}  // namespace

bool ReadInPieces(unsigned long long knownSize, std::string_view operation, const ReadPiece& readPiece,
                  std::string& bytes, Failure* failure) {
    bytes.clear();
    if (knownSize > kReadWholeFileLimit) return TooLarge(bytes, failure);
    try {
        if (knownSize > 0) bytes.reserve(static_cast<std::size_t>(knownSize));
    } catch (const std::bad_alloc&) {
        return OutOfMemory(bytes, failure);
    }
    char buffer[65536];
    for (;;) {
        if (testing::ShouldFail(operation, failure)) {
            bytes.clear();
            return false;
        }
        const long long got = readPiece(buffer, sizeof buffer, failure);
        if (got < 0) {
            bytes.clear();
            return false;
        }
        if (got == 0) return true;
        // A file that grows while it is read stops at the same limit.
        if (bytes.size() + static_cast<unsigned long long>(got) > kReadWholeFileLimit) return TooLarge(bytes, failure);
        try {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } catch (const std::bad_alloc&) {
            return OutOfMemory(bytes, failure);
        }
    }
}

}  // namespace zephrix::platform
