// Fuzzes the profiles.ini reader: any file content, a few queries.
//
// Invariants: the value is at most 254 characters, holds no NUL and no line
// end, is a piece of the file's text (the file less a UTF-8 byte order mark,
// or a UTF-16 file turned into UTF-8), and the real file reader gives the
// same value. A file without a byte order mark is its own text (here, where
// there is no ANSI code page to convert from). A plain value (no enclosing
// quotes, no blanks at its ends) written back as its own key line reads back
// unchanged. The section list names each section once (A-Z case ignored),
// and its keys and values are pieces of the text without line ends.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "inifile/ini_file.h"

namespace {

struct Query {
    const char* section;
    const char* key;
};

constexpr Query kQueries[] = {
    {"Profile0", "Path"},
    {" profile0\t", "PATH "},
    {"General", "StartWithLastProfile"},
    {"", ""},
};

bool IsBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == ' ' || (byte >= 0x09 && byte <= 0x0D) || byte == 0x1A;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zephrix;
    static fuzz::MemoryFile file("profiles.ini");
    const std::string_view content = fuzz::AsText(data, size);
    file.Set(content);
    const std::string text = DecodeIniText(std::string(content));
    if (!content.starts_with("\xEF\xBB\xBF") && !content.starts_with("\xFF\xFE") && !content.starts_with("\xFE\xFF")) {
        ZEPHRIX_FUZZ_CHECK(text == content);
    }

    const std::vector<IniSection> sections = ParseIniSections(text);
    std::set<std::string> names;
    const auto piece = [&text](std::string_view part) {
        return part.empty() || (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size() &&
                                part.find_first_of("\r\n") == std::string_view::npos);
    };
    for (const IniSection& section : sections) {
        std::string lower(section.name);
        for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        ZEPHRIX_FUZZ_CHECK(names.insert(lower).second);
        ZEPHRIX_FUZZ_CHECK(piece(section.name));
        for (const IniEntry& entry : section.entries) {
            ZEPHRIX_FUZZ_CHECK(piece(entry.key) && piece(entry.value));
            ZEPHRIX_FUZZ_CHECK(entry.value.find('\0') == std::string_view::npos);
        }
    }

    for (const Query& query : kQueries) {
        const std::string value = ParseIniValue(text, query.section, query.key);
        ZEPHRIX_FUZZ_CHECK(value.size() <= kIniValueLimit);
        ZEPHRIX_FUZZ_CHECK(value.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos);
        ZEPHRIX_FUZZ_CHECK(text.find(value) != std::string::npos);
        ZEPHRIX_FUZZ_CHECK(ReadIniValue(query.section, query.key, file.Path()) == value);

        const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                            value.back() == value.front();
        if (!value.empty() && !quoted && !IsBlank(value.front()) && !IsBlank(value.back())) {
            const std::string again = "[" + std::string(query.section) + "]\r\n" + query.key + "=" + value + "\r\n";
            ZEPHRIX_FUZZ_CHECK(ParseIniValue(again, query.section, query.key) == value);
        }
    }
    return 0;
}
