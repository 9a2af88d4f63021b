#include "inifile/ini_file.h"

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

}  // namespace

std::string ParseIniValue(std::string_view content, std::string_view section, std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    bool inSection = false;
    bool sectionSeen = false;
    std::size_t position = 0;
    while (position < content.size()) {
        std::size_t end = content.find_first_of("\r\n", position);
        if (end == std::string_view::npos) end = content.size();
        const std::string_view line = Trim(content.substr(position, end - position));
        position = end + 1;
        if (line.empty()) continue;
        if (line.front() == '[') {
            // Only the first section of the name is searched.
            if (inSection) return {};
            std::string_view name = line.substr(1);
            const std::size_t close = name.rfind(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            inSection = !sectionSeen && SameName(Trim(name), section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection) continue;
        const std::size_t equals = line.find('=');
        const std::string_view name = Trim(line.substr(0, equals));
        if (!SameName(name, key)) continue;
        if (equals == std::string_view::npos) return {};
        return FinishValue(line.substr(equals + 1));
    }
    return {};
}

#ifndef _WIN32
std::string ReadIniValue(std::string section, std::string key, std::string iniPath) {
    std::string content;
    if (!platform::ReadWholeFile(iniPath, content, nullptr)) return {};
    return ParseIniValue(content, section, key);
}
#else
std::string ReadIniValue(std::string section, std::string key, std::string iniPath) {
    return platform::ReadPrivateProfileValue(section, key, iniPath);
}
#endif

}  // namespace zephrix
