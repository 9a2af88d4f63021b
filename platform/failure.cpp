/*
 * Turns failure kinds into their stable words, and builds and fills Failure records. FailWith sets
 * only the kind and reason, where the system call failed, and returns false. Explain later adds
 * the action and a missing path, and turns a kind still at kNone into kSystem. Report sets every
 * field at once. Each of the three does nothing when given no Failure. Describe joins the pieces
 * into one line for messages.
 */
#include "platform/failure.h"

#include <utility>

namespace zephrix {

std::string_view KindWord(FailureKind kind) {
    switch (kind) {
        case FailureKind::kNone: return "";
        case FailureKind::kRunning: return "running";
        case FailureKind::kMissing: return "missing";
        case FailureKind::kNotAFile: return "not-a-file";
        case FailureKind::kNoAccess: return "no-access";
        case FailureKind::kTooLarge: return "too-large";
        case FailureKind::kLinkRefused: return "link-refused";
        case FailureKind::kOtherUser: return "other-user";
        case FailureKind::kBadProfilesIni: return "bad-profiles-ini";
        case FailureKind::kNoProfile: return "no-profile";
        case FailureKind::kNoBackup: return "no-backup";
        case FailureKind::kDeclined: return "declined";
        case FailureKind::kUsage: return "usage";
        case FailureKind::kOutOfMemory: return "out-of-memory";
        case FailureKind::kSystem: return "system";
    }
    // Reached only for a value outside the enumerators, such as a cast number, which then reads as
    // "system".
    return "system";
}

std::string Failure::Describe() const {
    std::string line = action;
    // ": " goes only between non-empty pieces: action "Could not write user.js", empty path and
    // reason "Disk full" give "Could not write user.js: Disk full".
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
        // Bytes 0x80 and above are kept, so UTF-8 letters pass whole; a tab (0x09) becomes "\x09".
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

void Report(Failure* failure, FailureKind kind, std::string action, std::string path, std::string reason) {
    if (failure == nullptr) return;
    failure->kind = kind;
    failure->action = std::move(action);
    failure->path = std::move(path);
    failure->reason = std::move(reason);
}

bool FailWith(Failure* failure, FailureKind kind, std::string reason) {
    if (failure == nullptr) return false;
    failure->kind = kind;
    failure->reason = std::move(reason);
    return false;
}

void Explain(Failure* failure, std::string action, const std::string& path) {
    if (failure == nullptr) return;
    // A failure given no kind still counts as one, so the caller's test of the Failure is true
    // afterwards.
    if (failure->kind == FailureKind::kNone) failure->kind = FailureKind::kSystem;
    failure->action = std::move(action);
    // A path the platform already set wins; the caller's path fills in only an empty one.
    if (failure->path.empty()) failure->path = path;
}

}  // namespace zephrix
