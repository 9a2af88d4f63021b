// Our profiles.ini reader against the system's private-profile reader
// (GetPrivateProfileStringW, which the program itself never uses): for every
// file of the table, where the two should agree, both give the same value.
// They part on purpose where the system reads a UTF-8 file without a byte
// order mark in the ANSI code page; ours reads UTF-8 as UTF-8.

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <string>

#include "inifile/ini_file.h"
#include "platform/platform.h"
#include "platform/wide_text.h"
#include "test_support.h"

namespace zephrix {
namespace {

// The system's reader with a 255-character buffer: at most 254 characters,
// empty when missing.
std::string SystemIniValue(const std::string& section, const std::string& key, const std::string& iniPath) {
    wchar_t buffer[255] = {};
    const DWORD count = ::GetPrivateProfileStringW(platform::Wide(section).c_str(), platform::Wide(key).c_str(), L"",
                                                   buffer, 255, platform::Wide(iniPath).c_str());
    return platform::Utf8(std::wstring_view(buffer, count < 255 ? count : 254));
}

struct IniFile {
    const char* name;
    std::string content;
    const char* section = "Profile0";
    const char* key = "Path";
};

void PrintTo(const IniFile& file, std::ostream* out) { *out << file.name; }

class IniDifferentialTest : public ::testing::TestWithParam<IniFile> {};

// The file goes through the system's reader from disk and through ours from
// the same bytes; the file's own read-back must hold exactly those bytes.
TEST_P(IniDifferentialTest, OurReaderAgreesWithTheSystemReader) {
    const IniFile& file = GetParam();
    test::AppdataTree tree;
    const auto ini = tree.Root() / "profiles.ini";
    test::WriteBytes(ini, file.content);
    ASSERT_EQ(test::ReadBytes(ini), file.content);

    const std::string system = SystemIniValue(file.section, file.key, ini.string());
    const std::string ours = ParseIniValue(file.content, file.section, file.key);
    EXPECT_EQ(ours, system) << file.name;
    EXPECT_EQ(ReadIniValue(file.section, file.key, ini.string()), system) << "from the file, too";
}

const std::string k253(253, 'a');
const std::string k254(254, 'b');
const std::string k255(255, 'c');
const std::string k300(300, 'd');
const std::string kNul("[Profile0]\r\nPath=ab\0cd\r\n", 23);
const std::string kNulInName("[Profile0]\r\nPa\0th=x\r\nPath=y\r\n", 28);

INSTANTIATE_TEST_SUITE_P(
    ProfilesIni, IniDifferentialTest,
    ::testing::Values(
        // Line ends.
        IniFile{"lf", "[Profile0]\nPath=Profiles/a.default\n"},
        IniFile{"crlf", "[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\nPath=p\r\n"},
        IniFile{"cr only", "[Profile0]\rPath=p\rName=n\r"},
        IniFile{"mixed line ends", "[Profile1]\r\nPath=one\n[Profile0]\rPath=zero\r\n"},
        IniFile{"no final line end", "[Profile0]\r\nPath=last"},
        IniFile{"blank lines everywhere", "\r\n\r\n[Profile0]\r\n\r\n\r\nPath=p\r\n\r\n"},
        // Whitespace.
        IniFile{"spaces around everything", "  [ Profile0 ]  \r\n   Path   =   p q   \r\n"},
        IniFile{"tabs around everything", "\t[\tProfile0\t]\t\r\n\tPath\t=\tp\tq\t\r\n"},
        IniFile{"vertical tab form feed and ctrl-z", "[Profile0]\r\n\x0b\x0cPath\x0b=\x0c p \x1a\r\n"},
        IniFile{"inner spaces of a key", "[Profile0]\r\nPa th=x\r\nPath=y\r\n"},
        IniFile{"query with blanks", "[Profile0]\r\nPath=p\r\n", " Profile0 ", "\tPath "},
        IniFile{"empty value", "[Profile0]\r\nPath=\r\nPath=later\r\n"},
        IniFile{"blank value", "[Profile0]\r\nPath=   \r\n"},
        // Quotes.
        IniFile{"double quotes", "[Profile0]\r\nPath=\"a b\"\r\n"},
        IniFile{"single quotes", "[Profile0]\r\nPath='a b'\r\n"},
        IniFile{"quotes inside blanks", "[Profile0]\r\nPath=  \" a b \"  \r\n"},
        IniFile{"mixed quotes", "[Profile0]\r\nPath=\"a b'\r\n"},
        IniFile{"one quote", "[Profile0]\r\nPath=\"\r\n"},
        IniFile{"two quotes", "[Profile0]\r\nPath=\"\"\r\n"},
        IniFile{"three quotes", "[Profile0]\r\nPath=\"\"\"\r\n"},
        IniFile{"quote at one end", "[Profile0]\r\nPath=\"abc\r\n"},
        IniFile{"nested quotes", "[Profile0]\r\nPath=\"'a'\"\r\n"},
        IniFile{"quoted key", "[Profile0]\r\n\"Path\"=x\r\n"},
        // Letter case.
        IniFile{"upper-case names", "[PROFILE0]\r\nPATH=p\r\n"},
        IniFile{"lower-case query", "[Profile0]\r\nPath=p\r\n", "profile0", "path"},
        IniFile{"value keeps its case", "[Profile0]\r\nPath=Profiles/MiXeD.Default\r\n"},
        // Duplicates.
        IniFile{"duplicate section, key in the second", "[Profile0]\r\nName=x\r\n[Profile0]\r\nPath=second\r\n"},
        IniFile{"duplicate section, key in both", "[Profile0]\r\nPath=first\r\n[profile0]\r\nPath=second\r\n"},
        IniFile{"duplicate key", "[Profile0]\r\nPath=first\r\nPath=second\r\n"},
        IniFile{"duplicate key in other case", "[Profile0]\r\nPATH=first\r\npath=second\r\n"},
        IniFile{"other sections around", "[Profile1]\r\nPath=one\r\n[Profile0]\r\nPath=zero\r\n[Profile2]\r\nPath=two\r\n"},
        // Lines without "=".
        IniFile{"key line without =", "[Profile0]\r\nPath\r\nPath=later\r\n"},
        IniFile{"other line without =", "[Profile0]\r\njunk line\r\nPath=p\r\n"},
        IniFile{"= at the start", "[Profile0]\r\n=x\r\nPath=p\r\n"},
        IniFile{"= inside the value", "[Profile0]\r\nPath=a=b=c\r\n"},
        // ";" and "#".
        IniFile{"semicolon line", "[Profile0]\r\n;Path=hidden\r\nPath=shown\r\n"},
        IniFile{"hash line", "[Profile0]\r\n#Path=hidden\r\nPath=shown\r\n"},
        IniFile{"semicolon after the value", "[Profile0]\r\nPath=p ; note\r\n"},
        IniFile{"hash after the value", "[Profile0]\r\nPath=p # note\r\n"},
        IniFile{"semicolon key asked for", "[Profile0]\r\n;Path=x\r\n", "Profile0", ";Path"},
        IniFile{"commented section", ";[Profile0]\r\nPath=x\r\n[Profile0]\r\nPath=y\r\n"},
        // Section headers.
        IniFile{"text after ]", "[Profile0] junk\r\nPath=p\r\n"},
        IniFile{"two ] on the line", "[Profile0] x ]\r\nPath=p\r\n", "Profile0] x", "Path"},
        IniFile{"key before any section", "Path=p\r\n[Profile0]\r\nName=n\r\n"},
        // Long values.
        IniFile{"253 characters", "[Profile0]\r\nPath=" + k253 + "\r\n"},
        IniFile{"254 characters", "[Profile0]\r\nPath=" + k254 + "\r\n"},
        IniFile{"255 characters", "[Profile0]\r\nPath=" + k255 + "\r\n"},
        IniFile{"300 characters", "[Profile0]\r\nPath=" + k300 + "\r\n"},
        IniFile{"300 characters quoted", "[Profile0]\r\nPath=\"" + k300 + "\"\r\n"},
        IniFile{"long line before", "[Profile0]\r\nName=" + k300 + k300 + "\r\nPath=p\r\n"},
        // NUL bytes.
        IniFile{"nul in the value", kNul},
        IniFile{"nul in a key", kNulInName},
        // Missing pieces.
        IniFile{"empty file", ""},
        IniFile{"only blanks", " \r\n\t\r\n"},
        IniFile{"missing section", "[General]\r\nPath=p\r\n"},
        IniFile{"missing key", "[Profile0]\r\nName=p\r\n"},
        IniFile{"section at the end", "[General]\r\nX=1\r\n[Profile0]"}),
    [](const ::testing::TestParamInfo<IniFile>& info) {
        std::string name;
        for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Files on which Wine's reader differs from the rules measured on Windows.
// Ours keeps to those rules; the system reader must give either the same
// value (Windows) or the empty text (Wine, which drops a header without "]"
// and finds no section by an empty name).
TEST(IniDifferentialTest, WhereWineDiffersOursKeepsTheWindowsRules) {
    struct Case {
        const char* name;
        const char* content;
        const char* section;
        const char* rule;
    };
    static constexpr Case kCases[] = {
        {"header without ]", "[Profile0\r\nPath=p\r\n", "Profile0", "p"},
        {"empty section name", "[]\r\nPath=p\r\n", "", "p"},
    };
    test::AppdataTree tree;
    const auto ini = tree.Root() / "profiles.ini";
    for (const Case& c : kCases) {
        test::WriteBytes(ini, c.content);
        EXPECT_EQ(ParseIniValue(c.content, c.section, "Path"), c.rule) << c.name;
        const std::string system = SystemIniValue(c.section, "Path", ini.string());
        EXPECT_TRUE(system == c.rule || system.empty()) << c.name << ": " << system;
    }
}

// A file in the ANSI code page (no mark, not UTF-8) is read in that code
// page by both.
TEST(IniDifferentialTest, AnAnsiFileIsReadInTheAnsiCodePageByBoth) {
    if (::GetACP() == CP_UTF8) GTEST_SKIP() << "the ANSI code page is UTF-8";
    test::AppdataTree tree;
    const auto ini = tree.Root() / "profiles.ini";
    std::string bytes = "[Profile0]\r\nPath=Profiles/";
    // Every byte from 0xA0 that the code page has a character for.
    for (int byte = 0xA0; byte <= 0xFF; ++byte) {
        const char c = static_cast<char>(byte);
        if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, nullptr, 0) == 1) bytes += c;
    }
    bytes += "\r\n";
    ASSERT_FALSE(IsValidUtf8(bytes));
    test::WriteBytes(ini, bytes);
    const std::string ours = ReadIniValue("Profile0", "Path", ini.string());
    EXPECT_EQ(ours, SystemIniValue("Profile0", "Path", ini.string()));
    EXPECT_TRUE(IsValidUtf8(ours));
    EXPECT_GT(ours.size(), std::string("Profiles/").size());
}

// UTF-8 without a mark, as Didezuv writes it: the system's reader takes it
// for ANSI text and garbles every letter outside ASCII; ours keeps them.
TEST(IniDifferentialTest, Utf8WithoutAMarkIsReadAsUtf8) {
    test::AppdataTree tree;
    const auto ini = tree.Root() / "profiles.ini";
    const std::string path = "Profiles/\xD0\x9F\xD1\x80\xD0\xBE\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C.default \xE9\x85\x8D\xE7\xBD\xAE";
    test::WriteBytes(ini, "[Profile0]\r\nPath=" + path + "\r\n");
    EXPECT_EQ(ReadIniValue("Profile0", "Path", ini.string()), path);
    if (::GetACP() != CP_UTF8) {
        EXPECT_NE(SystemIniValue("Profile0", "Path", ini.string()), path) << "the fault this reader mends";
    }
}

TEST(IniDifferentialTest, AMissingFileGivesEmptyTextFromBoth) {
    test::AppdataTree tree;
    const auto ini = tree.Root() / "no-such.ini";
    EXPECT_EQ(SystemIniValue("Profile0", "Path", ini.string()), "");
    EXPECT_EQ(ReadIniValue("Profile0", "Path", ini.string()), "");
}

}  // namespace
}  // namespace zephrix
