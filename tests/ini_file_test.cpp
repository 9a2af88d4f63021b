/*
 * Tests the INI reading used for profiles.ini. For the text-level look-up, one parameterized table
 * gives each parser rule its own named row, so a failure shows which rule broke. File reads are
 * checked through a scratch tree, including files with a UTF-8 or UTF-16 byte order mark. The byte
 * decoding and UTF-8 check behind them are also tested on their own. A one-pass parse of all
 * sections must follow the same rules, except that its values are never cut to the 254 characters
 * of a single look-up.
 */
#include <gtest/gtest.h>

#include <string>

#include "inifile/ini_file.h"
#include "platform/platform.h"
#include "test_support.h"

namespace zephrix {
namespace {

// One look-up: the text, the section and key asked for, and the value expected. Every way of not
// finding the key also gives empty.
struct IniCase {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    std::string expected;
};

class ParseIniValueTest : public ::testing::TestWithParam<IniCase> {};

TEST_P(ParseIniValueTest, FindsTheValueAsTheSystemReaderDoes) {
    const IniCase& c = GetParam();
    EXPECT_EQ(ParseIniValue(c.content, c.section, c.key), c.expected) << c.name;
}

// 300 characters, longer than the 254 that a single look-up returns.
const std::string kLong300(300, 'x');

// Rules worth noting: only the first section of a name is searched, so a key under a repeated
// header is not found. A key line with no = ends the search with empty rather than reading on.
// Quotes are stripped only when the same kind closes the value. A header runs to its last ].
INSTANTIATE_TEST_SUITE_P(
    Rules, ParseIniValueTest,
    ::testing::Values(
        IniCase{"plain", "[Profile0]\nPath=Profiles/a.default\n", "Profile0", "Path", "Profiles/a.default"},
        IniCase{"crlf", "[Profile0]\r\nPath=p\r\n", "Profile0", "Path", "p"},
        IniCase{"cr only", "[Profile0]\rPath=p\rX=y", "Profile0", "Path", "p"},
        IniCase{"no final line end", "[Profile0]\nPath=p", "Profile0", "Path", "p"},
        IniCase{"blanks trimmed", " \t[ Profile0 ] \n  Path \t=  p q \x1a\n", "Profile0", "Path", "p q"},
        IniCase{"query trimmed", "[Profile0]\nPath=p\n", " Profile0\t", " Path ", "p"},
        IniCase{"case of names ignored", "[PROFILE0]\npath=p\n", "profile0", "PATH", "p"},
        IniCase{"case of value kept", "[Profile0]\nPath=Profiles/ABC\n", "Profile0", "Path", "Profiles/ABC"},
        IniCase{"other sections skipped", "[Profile1]\nPath=one\n[Profile0]\nPath=zero\n", "Profile0", "Path", "zero"},
        IniCase{"first section of a name only", "[Profile0]\nName=x\n[Profile0]\nPath=second\n", "Profile0", "Path", ""},
        IniCase{"first key wins", "[Profile0]\nPath=first\nPath=second\n", "Profile0", "Path", "first"},
        IniCase{"key line without =", "[Profile0]\nPath\nPath=later\n", "Profile0", "Path", ""},
        IniCase{"split at the first =", "[Profile0]\nPath=a=b\n", "Profile0", "Path", "a=b"},
        IniCase{"semicolon is no comment", "[Profile0]\n;Path=hidden\nPath=p ; note\n", "Profile0", "Path", "p ; note"},
        IniCase{"semicolon key", "[Profile0]\n;Path=x\n", "Profile0", ";Path", "x"},
        IniCase{"hash is no comment", "[Profile0]\n#Path=x\nPath=#y\n", "Profile0", "Path", "#y"},
        IniCase{"double quotes stripped", "[Profile0]\nPath=\"a b\"\n", "Profile0", "Path", "a b"},
        IniCase{"single quotes stripped", "[Profile0]\nPath='a b'\n", "Profile0", "Path", "a b"},
        IniCase{"mixed quotes kept", "[Profile0]\nPath=\"a b'\n", "Profile0", "Path", "\"a b'"},
        IniCase{"lone quote kept", "[Profile0]\nPath=\"\n", "Profile0", "Path", "\""},
        IniCase{"two quotes give empty", "[Profile0]\nPath=\"\"\n", "Profile0", "Path", ""},
        IniCase{"header to the last ]", "[Profile0] trailing ]\nPath=p\n", "Profile0] trailing", "Path", "p"},
        IniCase{"text after ] ignored", "[Profile0] junk\nPath=p\n", "Profile0", "Path", "p"},
        IniCase{"nul ends the value", std::string("[Profile0]\nPath=ab\0cd\n", 19), "Profile0", "Path", "ab"},
        IniCase{"value cut to 254", "[Profile0]\nPath=" + kLong300 + "\n", "Profile0", "Path", std::string(254, 'x')},
        IniCase{"missing section", "[General]\nPath=p\n", "Profile0", "Path", ""},
        IniCase{"missing key", "[Profile0]\nName=p\n", "Profile0", "Path", ""},
        IniCase{"key before any section", "Path=p\n[Profile0]\n", "Profile0", "Path", ""},
        IniCase{"empty file", "", "Profile0", "Path", ""}),
    [](const ::testing::TestParamInfo<IniCase>& info) {
        std::string name;
        // Test names allow only letters, digits and underscores, so every other character of a
        // case name becomes _.
        for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ReadIniValueTest, ReadsTheFileAndGivesEmptyForAMissingOne) {
    test::AppdataTree tree;
    const auto ini = tree.Root() / "profiles.ini";
    test::WriteBytes(ini, "[Profile0]\r\nPath=Profiles/x.default\r\n");
    EXPECT_EQ(ReadIniValue("Profile0", "Path", ini.string()), "Profiles/x.default");
    // A missing file and a folder both read as empty, the same result as a missing key.
    EXPECT_EQ(ReadIniValue("Profile0", "Path", (tree.Root() / "missing.ini").string()), "");
    EXPECT_EQ(ReadIniValue("Profile0", "Path", tree.Root().string()), "") << "a folder is no INI file";
}

// profiles.ini as editors save it: with a UTF-8 byte order mark, or as UTF-16
// little-endian with its mark ("Unicode"). The browser reads both; so do we.
TEST(ReadIniValueTest, ReadsAFileWithAByteOrderMark) {
    // Builds UTF-16 little-endian bytes: the mark, then each code unit low byte first. Characters
    // above U+FFFF are already surrogate pairs in a u16string, so they come out as two units.
    const auto utf16 = [](const std::u16string& text) {
        std::string bytes = "\xFF\xFE";
        for (const char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string path;
    };
    // In the last case the mark starts a line inside the file, so that line's key is not Path and
    // the later value q is found.
    const Case cases[] = {
        {"utf-8 mark", "\xEF\xBB\xBF[Profile0]\r\nPath=Profiles/x.default\r\n", "Profiles/x.default"},
        {"utf-8 mark, LF", "\xEF\xBB\xBF[Profile0]\nName=default\nPath=p\n", "p"},
        {"utf-16", utf16(u"[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nPath=Profiles/y.default\r\n"),
         "Profiles/y.default"},
        {"utf-16, outside ASCII", utf16(u"[Profile0]\r\nPath=Profiles/\u00e9t\u00e9 \U0001F600\r\n"),
         "Profiles/\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"},
        // A mark anywhere else is part of the text.
        {"utf-8 mark inside", "[Profile0]\r\n\xEF\xBB\xBFPath=p\r\nPath=q\r\n", "q"},
    };
    test::AppdataTree tree;
    const auto ini = tree.Root() / "profiles.ini";
    for (const Case& c : cases) {
        test::WriteBytes(ini, c.bytes);
        EXPECT_EQ(ReadIniValue("Profile0", "Path", ini.string()), c.path) << c.name;
    }
}

TEST(DecodeIniTextTest, TakesOffTheMarkAndTurnsUtf16IntoUtf8) {
    // Only a mark at the very start is removed; one at the end stays.
    EXPECT_EQ(DecodeIniText("\xEF\xBB\xBF[a]"), "[a]");
    EXPECT_EQ(DecodeIniText("[a]\xEF\xBB\xBF"), "[a]\xEF\xBB\xBF");
    // Either UTF-16 byte order, chosen by its mark, gives the same UTF-8.
    EXPECT_EQ(DecodeIniText(std::string("\xFF\xFE[\0a\0]\0", 8)), "[a]");
    EXPECT_EQ(DecodeIniText(std::string("\xFE\xFF\0[\0a\0]", 8)), "[a]");
    EXPECT_EQ(DecodeIniText(std::string("\xFE\xFF\x04\x1F\xD8\x3D\xDE\x00", 8)), "\xD0\x9F\xF0\x9F\x98\x80")
        << "big-endian, with a surrogate pair";
    // An unpaired surrogate and an odd last byte become U+FFFD.
    EXPECT_EQ(DecodeIniText(std::string("\xFF\xFE\x00\xD8x\0y", 7)), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    EXPECT_EQ(DecodeIniText(""), "");
    // UTF-8 without a mark, as Didezuv writes it, stays as it is.
    const std::string utf8 = "[Profile0]\r\nPath=Profiles/\xD0\x9F\xD1\x80\xD0\xBE \xE9\x85\x8D\xF0\x9F\x98\x80\r\n";
    // Unmarked text that is already valid UTF-8 passes unchanged, whatever the length of its
    // characters.
    EXPECT_EQ(DecodeIniText(utf8), utf8);
}

// A file that is not UTF-8 is in the ANSI code page on Windows; elsewhere
// there is none, and its bytes stay as they are.
TEST(DecodeIniTextTest, TextThatIsNotUtf8IsTakenFromTheAnsiCodePage) {
    const std::string latin1 = "[Profile0]\r\nPath=Profiles/caf\xE9\r\n";
    const std::string text = DecodeIniText(latin1);
#ifdef _WIN32
    EXPECT_TRUE(IsValidUtf8(text)) << text;
    EXPECT_EQ(text, platform::TextFromAnsiCodePage(latin1));
    EXPECT_NE(text, latin1);
#else
    EXPECT_EQ(text, latin1);
#endif
    // A lone byte that is not UTF-8 gets whatever TextFromAnsiCodePage gives on the system at
    // hand, so this check holds on every platform.
    EXPECT_EQ(DecodeIniText("\xFF"), platform::TextFromAnsiCodePage("\xFF"));
}

TEST(IsValidUtf8Test, AcceptsUtf8AndNothingElse) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"ascii", "Profiles/x.default", true},
        {"empty", "", true},
        {"two bytes", "caf\xC3\xA9", true},
        {"three bytes", "\xE9\x85\x8D", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"highest", "\xF4\x8F\xBF\xBF", true},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"latin-1", "caf\xE9", false},
        {"stray continuation", "\x80", false},
        {"cut short", "\xE9\x85", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"nul", std::string("a\0b", 3), true},
    };
    // Every multi-byte form is checked for range, overlong encoding, surrogates and missing
    // continuation bytes; an embedded NUL still counts as valid.
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.name;
}

// The whole file in one pass: each section once, by the same rules as a
// single look-up, with values never cut.
TEST(ParseIniSectionsTest, ListsEachSectionOnceWithItsKeysInOrder) {
    // One text covers each case at once: a key before any section, a section name repeated in
    // another case, a long value, a key repeated in another case, a key without =, and a header
    // with blanks and trailing text.
    const std::string text = "Orphan=1\r\n[General]\r\nVersion=2\r\n\r\n[Profile0]\r\nName=a\r\nPath=" +
                             std::string(300, 'p') + "\r\nPATH=second\r\nFlag\r\n[general]\r\nVersion=3\r\n"
                             "[ Install4F96D1932A9F858E ] junk\r\nDefault=\"q\"\r\n";
    const std::vector<IniSection> sections = ParseIniSections(text);
    // Three sections: the later [general] matches General regardless of case and is dropped, not
    // merged.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].name, "General");
    EXPECT_EQ(sections[0].Find("version"), "2") << "the second [general] is ignored whole";
    EXPECT_EQ(sections[1].name, "Profile0");
    EXPECT_EQ(sections[1].Find("Path"), std::string(300, 'p')) << "the first key of a name, whole";
    // Find trims the key and ignores its case. A key with no = is present with an empty value,
    // unlike an absent key, which gives nullopt.
    EXPECT_EQ(sections[1].Find(" flag "), "") << "a key without =";
    EXPECT_EQ(sections[1].Find("Orphan"), std::nullopt);
    // entries keeps every line, repeats included: Name, Path, PATH and Flag make four.
    EXPECT_EQ(sections[1].entries.size(), 4u);
    EXPECT_EQ(sections[2].name, "Install4F96D1932A9F858E");
    EXPECT_EQ(sections[2].Find("Default"), "q");
    // The same text through ParseIniValue is still cut to 254, so the two readers differ only in
    // value length.
    EXPECT_EQ(ParseIniValue(text, "Profile0", "Path"), std::string(254, 'p')) << "one value is cut as the system's is";
}

}  // namespace
}  // namespace zephrix
