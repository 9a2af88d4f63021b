#include "optimizer/stored_preferences.h"

#include <charconv>
#include <map>
#include <set>

#include "optimizer/preference_catalog.h"
#include "optimizer/preference_format.h"

namespace zephrix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

void SkipBlanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `count` hex digits at `at`; -1 when they are not there.
long HexNumber(std::string_view text, std::size_t at, int count) {
    if (at + static_cast<std::size_t>(count) > text.size()) return -1;
    long value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = HexDigit(text[at + static_cast<std::size_t>(i)]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A quoted string at `at` (its quote, " or '), decoded into `out`; `at`
// moves past the closing quote. False when it does not close or an escape
// is broken.
bool ReadQuoted(std::string_view text, std::size_t& at, std::string& out) {
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return false;
    const char quote = text[at++];
    out.clear();
    while (at < text.size()) {
        const char c = text[at++];
        if (c == quote) return true;
        if (c == '\n') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (at >= text.size()) return false;
        const char e = text[at++];
        switch (e) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                const long value = HexNumber(text, at, 2);
                if (value < 0) return false;
                out += static_cast<char>(value);
                at += 2;
                break;
            }
            case 'u': {
                const long value = HexNumber(text, at, 4);
                if (value < 0) return false;
                AppendUtf8(out, static_cast<unsigned long>(value));
                at += 4;
                break;
            }
            default: out += e; break;  // \\ \" \' and any other character stand for themselves
        }
    }
    return false;
}

}  // namespace

std::string StoredPreferencesPath(const std::string& preferenceFilePath) {
    const std::size_t cut = preferenceFilePath.find_last_of("/\\");
    return (cut == std::string::npos ? std::string() : preferenceFilePath.substr(0, cut + 1)) + "prefs.js";
}

std::string NormalisedPreferenceValue(std::string_view value) {
    if (value == "true" || value == "false") return "b:" + std::string(value);
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
        std::size_t at = 0;
        std::string text;
        if (!ReadQuoted(value, at, text) || at != value.size()) return {};
        return "s:" + text;
    }
    std::string_view digits = value;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return {};
    long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return {};
    if (negative) number = -number;
    return "i:" + std::to_string(number);
}

std::optional<PreferenceAssignment> ParsePreferenceLine(std::string_view line) {
    constexpr std::string_view kKeyword = "user_pref";
    std::size_t at = 0;
    SkipBlanks(line, at);
    if (line.substr(at, kKeyword.size()) != kKeyword) return std::nullopt;
    at += kKeyword.size();
    SkipBlanks(line, at);
    if (at >= line.size() || line[at] != '(') return std::nullopt;
    ++at;
    SkipBlanks(line, at);
    PreferenceAssignment result;
    if (!ReadQuoted(line, at, result.name)) return std::nullopt;
    SkipBlanks(line, at);
    if (at >= line.size() || line[at] != ',') return std::nullopt;
    ++at;
    SkipBlanks(line, at);
    const std::size_t valueStart = at;
    if (at < line.size() && (line[at] == '"' || line[at] == '\'')) {
        std::string ignored;
        if (!ReadQuoted(line, at, ignored)) return std::nullopt;
    } else {
        while (at < line.size() && line[at] != ')' && !IsBlank(line[at])) ++at;
    }
    result.value = NormalisedPreferenceValue(line.substr(valueStart, at - valueStart));
    SkipBlanks(line, at);
    if (at >= line.size() || line[at] != ')') return std::nullopt;
    ++at;
    SkipBlanks(line, at);
    if (at >= line.size() || line[at] != ';') return std::nullopt;
    ++at;
    SkipBlanks(line, at);
    if (at != line.size()) return std::nullopt;
    return result;
}

bool IsOwnPreference(std::string_view name) {
    if (name == kSpeedModeKey || name == kTweakMarkerKey) return true;
    for (const PreferenceInfo& info : PreferenceCatalog()) {
        if (name == info.name) return true;
    }
    return false;
}

namespace {

// Calls `visit` with each line of `text` (without its LF) and whether an LF
// ended it.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            visit(text.substr(start), false);
            return;
        }
        visit(text.substr(start, end - start), true);
        start = end + 1;
    }
}

// Whether a line could be a preference line at all: the quick test that
// keeps a big prefs.js cheap.
bool MayBePreferenceLine(std::string_view line) { return line.find("user_pref") != std::string_view::npos; }

// The program's own preferences that a user.js gives, with the value of the
// last line of each name.
std::map<std::string, std::string, std::less<>> OwnPreferencesGiven(std::string_view userJs) {
    std::map<std::string, std::string, std::less<>> given;
    ForEachLine(userJs, [&given](std::string_view line, bool) {
        if (!MayBePreferenceLine(line)) return;
        if (std::optional<PreferenceAssignment> assignment = ParsePreferenceLine(line)) {
            if (IsOwnPreference(assignment->name)) given[assignment->name] = std::move(assignment->value);
        }
    });
    return given;
}

}  // namespace

StoredPreferencesCleanup CleanStoredPreferences(std::string_view storedPreferences, std::string_view oldUserJs,
                                                std::string_view newUserJs) {
    StoredPreferencesCleanup cleanup;
    // Name and value of each preference to take back: given by the old
    // user.js, not by the new one, and a value Didezuv can hold.
    std::map<std::string, std::string, std::less<>> leaving = OwnPreferencesGiven(oldUserJs);
    const auto staying = OwnPreferencesGiven(newUserJs);
    for (auto it = leaving.begin(); it != leaving.end();) {
        it = staying.contains(it->first) || it->second.empty() ? leaving.erase(it) : std::next(it);
    }
    if (leaving.empty()) {
        cleanup.bytes.assign(storedPreferences);
        return cleanup;
    }
    cleanup.bytes.reserve(storedPreferences.size());
    // Only a line that may hold a leaving name is parsed: its name, as
    // written between its quotes, is one of them, or it holds an escape.
    const auto mayLeave = [&leaving](std::string_view line) {
        std::size_t open = line.find("user_pref");
        if (open == std::string_view::npos) return false;
        open = line.find_first_of("\"'", open);
        if (open == std::string_view::npos) return false;
        const char quoteAndEscape[] = {line[open], '\\', '\0'};
        const std::size_t close = line.find_first_of(quoteAndEscape, open + 1);
        if (close == std::string_view::npos) return false;
        if (line[close] == '\\') return true;
        return leaving.contains(line.substr(open + 1, close - open - 1));
    };
    ForEachLine(storedPreferences, [&](std::string_view line, bool ended) {
        if (mayLeave(line)) {
            const std::optional<PreferenceAssignment> assignment = ParsePreferenceLine(line);
            if (assignment) {
                const auto found = leaving.find(assignment->name);
                if (found != leaving.end() && found->second == assignment->value) {
                    cleanup.removedLines.emplace_back(line.substr(0, line.size() - (line.ends_with('\r') ? 1 : 0)));
                    return;
                }
            }
        }
        cleanup.bytes += line;
        if (ended) cleanup.bytes += '\n';
    });
    if (!cleanup.Changed()) cleanup.bytes.assign(storedPreferences);
    return cleanup;
}

}  // namespace zephrix
