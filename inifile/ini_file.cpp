/*
 * Reads one value from INI text by the private-profile rules set out in the header. DecodeIniText
 * turns raw file bytes into UTF-8. ParseIniValue walks the lines to find the first section with
 * the wanted name and the first matching key in it. FinishValue then trims, unquotes, cuts at a
 * NUL and limits the value. ReadIniValue first tries the platform's profile reader, where the
 * platform allows that reader for the path, and otherwise reads and parses the file itself.
 */
#include "inifile/ini_file.h"

#include "platform/platform.h"

namespace zephrix {
namespace {

// Bytes are compared as unsigned, so no byte from 0x80 up is blank, whatever the signedness of
// char.
bool IsBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == ' ' || (byte >= 0x09 && byte <= 0x0D) || byte == 0x1A;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Folds A-Z only, so bytes from 0x80 up must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// Trimming comes before the quote test, and the NUL and length cuts come after it. For example, `
// 'ab'  ` gives ab, while `"a` keeps its quote because its two ends differ. The limit counts
// bytes.
std::string FinishValue(std::string_view value) {
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    const std::size_t nul = value.find('\0');
    if (nul != std::string_view::npos) value = value.substr(0, nul);
    if (value.size() > kIniValueLimit) value = value.substr(0, kIniValueLimit);
    return std::string(value);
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

// Units are read low byte first. A high surrogate followed by a low one makes one code point: D83D
// DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
std::string Utf16LittleEndianToUtf8(std::string_view bytes) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::string text;
    text.reserve(bytes.size() / 2);
    const auto unit = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t first = unit(i);
        // The test i + 3 < size makes sure the second unit is whole before it is read.
        if (first >= 0xD800 && first <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t second = unit(i + 2);
            if (second >= 0xDC00 && second <= 0xDFFF) {
                AppendUtf8(text, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
                // The low unit is skipped here; the loop's own step skips the high one.
                i += 2;
                continue;
            }
        }
        AppendUtf8(text, (first >= 0xD800 && first <= 0xDFFF) ? kReplacement : first);
    }
    // An odd last byte forms no unit.
    if (i < bytes.size()) AppendUtf8(text, kReplacement);
    return text;
}

}  // namespace

// Only a mark at the very start counts. Any other bytes, including UTF-16 text without FF FE, pass
// through unchanged.
std::string DecodeIniText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16LittleEndianToUtf8(bytes.substr(2));
    return std::string(bytes);
}

std::string ParseIniValue(std::string_view content, std::string_view section, std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    bool inSection = false;
    std::size_t position = 0;
    while (position < content.size()) {
        std::size_t end = content.find_first_of("\r\n", position);
        if (end == std::string_view::npos) end = content.size();
        const std::string_view line = Trim(content.substr(position, end - position));
        position = end + 1;
        if (line.empty()) continue;
        if (line.front() == '[') {
            // Only the first section of the name is searched: the key was not
            // in it.
            if (inSection) return {};
            // The name runs to the last ']' on the line, so "[Main] x" and "[Main" both give Main.
            std::string_view name = line.substr(1);
            const std::size_t close = name.rfind(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            inSection = SameName(Trim(name), section);
            continue;
        }
        if (!inSection) continue;
        const std::size_t equals = line.find('=');
        const std::string_view name = Trim(line.substr(0, equals));
        if (!SameName(name, key)) continue;
        // A matching key without '=' has an empty value. Since only the first key of a name
        // counts, the search ends there.
        if (equals == std::string_view::npos) return {};
        return FinishValue(line.substr(equals + 1));
    }
    return {};
}

// A nonempty answer from the system's reader is final. An empty one can mean a missing key as well
// as an empty value, so the file is then read here as well.
std::string ReadIniValue(std::string section, std::string key, std::string iniPath) {
    const bool systemReads = platform::kSystemReadsIniFiles && platform::SystemReadsIniFileAt(iniPath);
    if (systemReads) {
        std::string value = platform::ReadPrivateProfileValue(section, key, iniPath);
        if (!value.empty()) return value;
    }
    std::string content;
    if (!platform::ReadWholeFile(iniPath, content, nullptr)) return {};
    // The system's reader takes a UTF-8 byte order mark for part of the
    // first line, so a file saved with one (as some editors do) hides its
    // first section from it; the browser reads such a file, and so do
    // we. Any other file the system's reader has answered already, when
    // it could take the file's path.
    if (systemReads && content.rfind("\xEF\xBB\xBF", 0) != 0) return {};
    return ParseIniValue(DecodeIniText(content), section, key);
}

}  // namespace zephrix
