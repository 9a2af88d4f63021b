#include "platform/failure.h"

#include <utility>

namespace zephrix {

std::string Failure::Describe() const {
    std::string line = what;
    for (const std::string* piece : {&path, &reason}) {
        if (piece->empty()) continue;
        if (!line.empty()) line += ": ";
        line += *piece;
    }
    return line;
}

void Report(Failure* failure, std::string what, std::string path, std::string reason) {
    if (failure == nullptr) return;
    failure->what = std::move(what);
    failure->path = std::move(path);
    failure->reason = std::move(reason);
}

}  // namespace zephrix
