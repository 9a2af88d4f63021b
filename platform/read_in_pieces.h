#pragma once

// The loop that reads a whole file, the same on every system: the size limit
// (kReadWholeFileLimit), before the read and while the file grows, and the
// fault-injection seam before every piece. The per-system files give it the
// system's read call.

#include <functional>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace zephrix::platform {

// Reads up to `size` bytes into `buffer`: the count read, 0 at the end of the
// file, or -1 after a failure (with *failure set when it is not null).
using ReadPiece = std::function<long long(char* buffer, std::size_t size, Failure* failure)>;

// Reads pieces until the end into `bytes`. `knownSize` is the file's size as
// the system reported it before the read (0 when unknown): a file bigger than
// the limit is refused at once. `operation` names the read for the
// fault-injection seam. On failure `bytes` is empty.
bool ReadInPieces(unsigned long long knownSize, std::string_view operation, const ReadPiece& readPiece,
                  std::string& bytes, Failure* failure);

}  // namespace zephrix::platform
