// Fuzzes the profiles.ini reader: any file content, a few queries.
//
// Invariants: the value is at most 254 characters, holds no NUL and no line
// end, is a piece of the file's text (the file less a UTF-8 byte order mark,
// or a UTF-16 file turned into UTF-8), and the real file reader gives the
// same value. A file without a byte order mark is its own text.
// A plain value (no enclosing quotes, no blanks at its ends) written back as
// its own key line reads back unchanged.

#include <string>
#include <string_view>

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
    const std::string text = DecodeIniText(content);
    if (!content.starts_with("\xEF\xBB\xBF") && !content.starts_with("\xFF\xFE")) {
        ZEPHRIX_FUZZ_CHECK(text == content);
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
