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
    return EscapeControlBytes(line);
}

std::string EscapeControlBytes(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += c;
            continue;
        }
        constexpr char kHex[] = "0123456789ABCDEF";
        escaped += "\\x";
        escaped += kHex[byte >> 4];
        escaped += kHex[byte & 0x0F];
    }
    return escaped;
}

void Report(Failure* failure, std::string what, std::string path, std::string reason) {
    if (failure == nullptr) return;
    failure->what = std::move(what);
    failure->path = std::move(path);
    failure->reason = std::move(reason);
}

}  // namespace zephrix
