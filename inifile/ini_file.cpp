#include "inifile/ini_file.h"

#include <unordered_set>
#include <utility>

#include "platform/platform.h"

namespace zephrix {
namespace {

bool IsBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == ' ' || (byte >= 0x09 && byte <= 0x0D) || byte == 0x1A;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::string LowerName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = Lower(c);
    return lower;
}

// A value as the reader gives it, whole: trimmed, one pair of enclosing
// quotes taken off, cut at a NUL.
std::string_view FinishValue(std::string_view value) {
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    const std::size_t nul = value.find('\0');
    if (nul != std::string_view::npos) value = value.substr(0, nul);
    return value;
}

void AppendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

enum class ByteOrder { kLittleEndian, kBigEndian };

std::string Utf16ToUtf8(std::string_view bytes, ByteOrder order) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::string text;
    text.reserve(bytes.size() / 2);
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(order == ByteOrder::kLittleEndian ? (first | (second << 8))
                                                                       : ((first << 8) | second));
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t first = unit(i);
        if (first >= 0xD800 && first <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t second = unit(i + 2);
            if (second >= 0xDC00 && second <= 0xDFFF) {
                AppendUtf8(text, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(text, (first >= 0xD800 && first <= 0xDFFF) ? kReplacement : first);
    }
    if (i < bytes.size()) AppendUtf8(text, kReplacement);
    return text;
}

}  // namespace

std::optional<std::string_view> IniSection::Find(std::string_view key) const {
    key = Trim(key);
    for (const IniEntry& entry : entries) {
        if (SameName(entry.key, key)) return entry.value;
    }
    return std::nullopt;
}

std::vector<IniSection> ParseIniSections(std::string_view text) {
    std::vector<IniSection> sections;
    std::unordered_set<std::string> seen;  // the names so far, A-Z in lower case
    // Where the key lines go: the index of the section they belong to, or
    // none before the first section and in a repeated one.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find_first_of("\r\n", position);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(position, end - position));
        position = end + 1;
        if (line.empty()) continue;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            const std::size_t close = name.rfind(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            name = Trim(name);
            current = kNone;
            if (seen.insert(LowerName(name)).second) {
                current = sections.size();
                sections.push_back({name, {}});
            }
            continue;
        }
        if (current == kNone) continue;
        const std::size_t equals = line.find('=');
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : FinishValue(line.substr(equals + 1));
        sections[current].entries.push_back({key, value});
    }
    return sections;
}

std::string ParseIniValue(std::string_view content, std::string_view section, std::string_view key) {
    section = Trim(section);
    for (const IniSection& found : ParseIniSections(content)) {
        if (!SameName(found.name, section)) continue;
        std::string_view value = found.Find(key).value_or(std::string_view());
        if (value.size() > kIniValueLimit) value = value.substr(0, kIniValueLimit);
        return std::string(value);
    }
    return {};
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The sequence's length, the lead byte's bits, and the least code
        // point that needs that length (anything below is an overlong form).
        struct Form {
            unsigned char first, last;
            std::size_t length;
            unsigned char bits;
            char32_t least;
        };
        static constexpr Form kForms[] = {
            {0xC2, 0xDF, 2, 0x1F, 0x80}, {0xE0, 0xEF, 3, 0x0F, 0x800}, {0xF0, 0xF4, 4, 0x07, 0x10000}};
        const Form* form = nullptr;
        for (const Form& candidate : kForms) {
            if (lead >= candidate.first && lead <= candidate.last) form = &candidate;
        }
        if (form == nullptr) return false;
        const std::size_t length = form->length;
        char32_t c = lead & form->bits;
        const char32_t least = form->least;
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

std::string DecodeIniText(std::string bytes) {
    const std::string_view view(bytes);
    if (view.starts_with("\xEF\xBB\xBF")) return bytes.erase(0, 3);
    if (view.starts_with("\xFF\xFE")) return Utf16ToUtf8(view.substr(2), ByteOrder::kLittleEndian);
    if (view.starts_with("\xFE\xFF")) return Utf16ToUtf8(view.substr(2), ByteOrder::kBigEndian);
    if (IsValidUtf8(view)) return bytes;
    return platform::TextFromAnsiCodePage(view);
}

std::string ReadIniValue(std::string section, std::string key, std::string iniPath) {
    std::string content;
    if (!platform::ReadWholeFile(iniPath, content, nullptr)) return {};
    return ParseIniValue(DecodeIniText(std::move(content)), section, key);
}

}  // namespace zephrix
