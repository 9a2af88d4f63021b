// The reader of prefs.js and user.js statements: which statements Didezuv
// applies, with which names and values, which are only maybe applied, where
// reading goes on after an error, and where it stops being sure.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "optimizer/preference_statements.h"

namespace zephrix {

void PrintTo(const PreferenceValue& value, std::ostream* out) {
    switch (value.kind) {
        case PreferenceValue::Kind::kBool: *out << (value.boolean ? "true" : "false"); break;
        case PreferenceValue::Kind::kInt: *out << value.integer; break;
        case PreferenceValue::Kind::kString: *out << ::testing::PrintToString(value.text); break;
    }
}

namespace {

// What a statement comes to, without its ranges.
struct Yielded {
    std::string name;
    PreferenceValue value;
    bool sure = true;
    friend bool operator==(const Yielded&, const Yielded&) = default;
};

void PrintTo(const Yielded& y, std::ostream* out) {
    *out << (y.sure ? "" : "unsure ") << ::testing::PrintToString(y.name) << " = ";
    PrintTo(y.value, out);
}

Yielded Sure(std::string name, PreferenceValue value) { return {std::move(name), std::move(value), true}; }
Yielded Unsure(std::string name, PreferenceValue value) { return {std::move(name), std::move(value), false}; }
PreferenceValue B(bool value) { return PreferenceValue::Bool(value); }
PreferenceValue I(std::int32_t value) { return PreferenceValue::Int(value); }
PreferenceValue S(std::string value) { return PreferenceValue::String(std::move(value)); }

struct Reading {
    std::vector<Yielded> statements;
    std::optional<std::string> unsureFrom;  // the text from where reading stopped being sure
};

Reading Read(std::string_view text) {
    Reading reading;
    PreferenceStatementReader reader(text);
    PreferenceStatement statement;
    while (reader.Next(statement)) reading.statements.push_back({statement.name, statement.value, statement.sure});
    EXPECT_FALSE(reader.Next(statement)) << "the reader yields nothing after its end";
    if (reader.UnsureFrom() != std::string_view::npos) reading.unsureFrom = std::string(text.substr(reader.UnsureFrom()));
    return reading;
}

struct ReadCase {
    const char* name;
    std::string text;
    std::vector<Yielded> statements;
    std::optional<std::string> unsureFrom = std::nullopt;  // none: read to the end
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTable, YieldsWhatDidezuvApplies) {
    const ReadCase& c = GetParam();
    const Reading reading = Read(c.text);
    EXPECT_EQ(reading.statements, c.statements) << ::testing::PrintToString(c.text);
    EXPECT_EQ(reading.unsureFrom, c.unsureFrom) << ::testing::PrintToString(c.text);
}

std::string CaseName(const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; }

// A statement after the one under test, to show that reading goes on.
const std::string kNext = "\nuser_pref(\"next\", 1);\n";
const Yielded kNextRead = Sure("next", I(1));
const std::string kNul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Comments, ReadTable,
    ::testing::Values(
        ReadCase{"SlashesToTheLineEnd", "// user_pref(\"a\", 1);" + kNext, {kNextRead}},
        ReadCase{"HashToTheLineEnd", "# user_pref(\"a\", 1);" + kNext, {kNextRead}},
        ReadCase{"BlockAcrossLines", "/*\nuser_pref(\"a\", 1);\n*/" + kNext, {kNextRead}},
        ReadCase{"BlockThatNeverCloses", kNext + "/* user_pref(\"a\", 1);", {kNextRead}},
        ReadCase{"BlockDoesNotNest", "/* /* */ user_pref(\"a\", 1); */", {Sure("a", I(1))}},
        ReadCase{"AfterTheStatement",
                 "user_pref(\"a\", 1); // note\nuser_pref(\"b\", 2); # note\nuser_pref(\"c\", 3); /* note */",
                 {Sure("a", I(1)), Sure("b", I(2)), Sure("c", I(3))}},
        ReadCase{"BetweenTokens", "user_pref /* c */ ( // c\n \"a\" # c\n , /* ; */ 1 ) /* ; */ ;",
                 {Sure("a", I(1))}},
        ReadCase{"MarksInAStringAreText", R"(user_pref("a", "// not # a /* comment */");)",
                 {Sure("a", S("// not # a /* comment */"))}},
        // A line comment with a CR and blanks after it reads the same whichever
        // ends the line.
        ReadCase{"CrLfAndCrBlanksEndALineComment", "// x\r\n// y\r \t\r\n" + kNext, {kNextRead}},
        ReadCase{"SlashAloneIsAnError", "user_pref(\"a\", 1) / ;" + kNext, {kNextRead}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Values, ReadTable,
    ::testing::Values(
        ReadCase{"TrueAndFalse", "user_pref(\"a\", true);user_pref(\"b\", false);",
                 {Sure("a", B(true)), Sure("b", B(false))}},
        ReadCase{"Integers",
                 "user_pref(\"a\", +7); user_pref(\"b\", 0012); user_pref(\"c\", -2147483648);\n"
                 "user_pref(\"d\", 2147483647); user_pref(\"e\", -0); user_pref(\"f\", 00000000002147483647);",
                 {Sure("a", I(7)), Sure("b", I(12)), Sure("c", I(-2147483647 - 1)), Sure("d", I(2147483647)),
                  Sure("e", I(0)), Sure("f", I(2147483647))}},
        ReadCase{"BothQuotes", R"(user_pref("a\"b", 'a"b'); user_pref('it\'s', "it's");)",
                 {Sure("a\"b", S("a\"b")), Sure("it's", S("it's"))}},
        ReadCase{"Escapes", R"(user_pref("a", "\\ \n \r \x41\x7f \u00e9 \u20AC");)",
                 {Sure("a", S("\\ \n \r A\x7F \xC3\xA9 \xE2\x82\xAC"))}},
        ReadCase{"SurrogatePairIsOneCharacter",
                 "user_pref(\"a\", \"\\uD83D\\uDE00\"); user_pref(\"b\", \"\xF0\x9F\x98\x80\");",
                 {Sure("a", S("\xF0\x9F\x98\x80")), Sure("b", S("\xF0\x9F\x98\x80"))}},
        ReadCase{"RawUtf8AndTab", "user_pref(\"\xC3\xA9t\xC3\xA9\", \"a\tb\");",
                 {Sure("\xC3\xA9t\xC3\xA9", S("a\tb"))}},
        ReadCase{"EscapedName", R"(user_pref("content\x2emax\u0074extrun", 8191);)",
                 {Sure("content.maxtextrun", I(8191))}},
        ReadCase{"EmptyString", "user_pref(\"a\", '');", {Sure("a", S(""))}},
        ReadCase{"BlanksAnywhere", "\t user_pref\r\n(\n\"a\"\t,\r1\n)\n;", {Sure("a", I(1))}}),
    CaseName);

// Each error skips the statement; reading goes on after the next `;`.
INSTANTIATE_TEST_SUITE_P(
    Errors, ReadTable,
    ::testing::Values(
        ReadCase{"TwoSigns", "user_pref(\"a\", --5000);" + kNext, {kNextRead}},
        ReadCase{"PlusMinus", "user_pref(\"a\", +-8191);" + kNext, {kNextRead}},
        ReadCase{"TwoSignsAndOverflow", "user_pref(\"a\", --9223372036854775808);" + kNext, {kNextRead}},
        ReadCase{"OverflowUp", "user_pref(\"a\", 2147483648);" + kNext, {kNextRead}},
        ReadCase{"OverflowUpWithASign", "user_pref(\"a\", +2147483648);" + kNext, {kNextRead}},
        ReadCase{"OverflowDown", "user_pref(\"a\", -2147483649);" + kNext, {kNextRead}},
        ReadCase{"OverflowAfterZeros", "user_pref(\"a\", 00000000002147483648);" + kNext, {kNextRead}},
        ReadCase{"OverflowFar", "user_pref(\"a\", 99999999999999999999999);" + kNext, {kNextRead}},
        ReadCase{"TabEscape", R"(user_pref("a", "\t");)" + kNext, {kNextRead}},
        ReadCase{"OtherEscapes", R"(user_pref("a", "\q"); user_pref("b", "\0"); user_pref("c", "\U0041");)" + kNext,
                 {kNextRead}},
        ReadCase{"ShortHex", R"(user_pref("a", "\x4"); user_pref("b", "\u12"); user_pref("c", "\u");)" + kNext,
                 {kNextRead}},
        ReadCase{"BadEscapeInTheName", R"(user_pref("\t", 1);)" + kNext, {kNextRead}},
        ReadCase{"NoSemicolonSkipsTheNextStatement", "user_pref(\"a\", 1) user_pref(\"b\", 2);" + kNext, {kNextRead}},
        ReadCase{"NoSemicolonAtALineEnd", "user_pref(\"a\", 1)\nuser_pref(\"b\", 2);" + kNext, {kNextRead}},
        ReadCase{"NoComma", "user_pref(\"a\" 1);" + kNext, {kNextRead}},
        ReadCase{"NoParenthesis", "user_pref \"a\", 1);" + kNext, {kNextRead}},
        ReadCase{"UnquotedName", "user_pref(a, 1);" + kNext, {kNextRead}},
        ReadCase{"CapitalTrue", "user_pref(\"a\", True);" + kNext, {kNextRead}},
        ReadCase{"NotDecimalIntegers",
                 "user_pref(\"a\", 1.5); user_pref(\"b\", 0x10); user_pref(\"c\", 5000abc); user_pref(\"d\", 1e3);" +
                     kNext,
                 {kNextRead}},
        ReadCase{"ThirdArgument", "user_pref(\"a\", 1, 2);" + kNext, {kNextRead}},
        ReadCase{"NoValue", "user_pref(\"a\", );" + kNext, {kNextRead}},
        ReadCase{"TheTweakMarkersCode", "user_pref(\"didezuv.zephrix.misctweak\", 1:0:1:0:0:0:65000);" + kNext,
                 {kNextRead}},
        ReadCase{"AStringThatNeverCloses", kNext + "user_pref(\"a\", \"abc", {kNextRead}},
        ReadCase{"NoSemicolonAtTheEnd", kNext + "user_pref(\"a\", 1)", {kNextRead}},
        ReadCase{"AByteOrderMarkInside", kNext + "\xEF\xBB\xBFuser_pref(\"a\", 1);" + kNext, {kNextRead, kNextRead}}),
    CaseName);

// Statements Didezuv may skip as errors, or keep with another name or value.
INSTANTIATE_TEST_SUITE_P(
    Doubts, ReadTable,
    ::testing::Values(
        ReadCase{"AnotherWord", "pref(\"a\", 1); sticky_pref(\"b\", true);" + kNext,
                 {Unsure("a", I(1)), Unsure("b", B(true)), kNextRead}},
        ReadCase{"HexFrom80", R"(user_pref("a", "\xE9"); user_pref("b", "\xff");)" + kNext,
                 {Unsure("a", S("\xC3\xA9")), Unsure("b", S("\xC3\xBF")), kNextRead}},
        ReadCase{"Nul", R"(user_pref("a", "x\x00"); user_pref("b\u0000c", 1);)" + kNext,
                 {Unsure("a", S(std::string("x\0", 2))), Unsure(std::string("b\0c", 3), I(1)), kNextRead}},
        ReadCase{"LoneSurrogates",
                 R"(user_pref("a", "\uD800"); user_pref("b", "\uDE00x"); user_pref("c", "\uD83D\u0041");)" + kNext,
                 {Unsure("a", S("\xEF\xBF\xBD")), Unsure("b", S("\xEF\xBF\xBD" "x")),
                  Unsure("c", S("\xEF\xBF\xBD" "A")), kNextRead}},
        ReadCase{"NotUtf8",
                 "user_pref(\"a\", \"\xFF\"); user_pref(\"b\", \"\xC0\xAF\"); user_pref(\"c\", \"\xED\xA0\x80\");"
                 " user_pref(\"d\", \"\xE2\x82\");" +
                     kNext,
                 {Unsure("a", S("\xFF")), Unsure("b", S("\xC0\xAF")), Unsure("c", S("\xED\xA0\x80")),
                  Unsure("d", S("\xE2\x82")), kNextRead}},
        ReadCase{"RawControlCharacters", "user_pref(\"a\", \"x\ny\"); user_pref(\"b\", \"\r\"); user_pref(\"c\", \"\x01\");" + kNext,
                 {Unsure("a", S("x\ny")), Unsure("b", S("\r")), Unsure("c", S("\x01")), kNextRead}},
        ReadCase{"SignApartFromItsDigits", "user_pref(\"a\", - 5); user_pref(\"b\", -/* */5); user_pref(\"c\", +\n7);" + kNext,
                 {Unsure("a", I(-5)), Unsure("b", I(-5)), Unsure("c", I(7)), kNextRead}},
        ReadCase{"FormFeedAndVerticalTab", "user_pref(\"a\",\f1);\vuser_pref(\"b\", 2);" + kNext,
                 {Unsure("a", I(1)), Unsure("b", I(2)), kNextRead}},
        // Skipped, or an error that skips the first statement.
        ReadCase{"ByteOrderMarkAtTheStart", "\xEF\xBB\xBFuser_pref(\"a\", 1);" + kNext,
                 {Unsure("a", I(1)), kNextRead}},
        ReadCase{"ByteOrderMarkAndAHeader", "\xEF\xBB\xBF// header\n\nuser_pref(\"a\", 1);" + kNext,
                 {Unsure("a", I(1)), kNextRead}},
        // A doubt in a statement that does not parse changes nothing.
        ReadCase{"DoubtAndError", "pref(\"a\", --1);" + kNext, {kNextRead}}),
    CaseName);

// Where the reading that Didezuv takes is not sure, the reader stops: what
// follows may or may not be applied.
INSTANTIATE_TEST_SUITE_P(
    Stops, ReadTable,
    ::testing::Values(
        // Reading goes on after this `;`, or after the next one.
        ReadCase{"SemicolonInPlaceOfParenthesis", "user_pref(\"a\", 1;" + kNext, {}, "user_pref(\"a\", 1;" + kNext},
        ReadCase{"EmptyStatement", "user_pref(\"ok\", 1);;" + kNext, {Sure("ok", I(1))}, ";" + kNext},
        ReadCase{"SemicolonInTheBrokenString", R"(user_pref("a" "x;y");)" + kNext, {},
                 R"(user_pref("a" "x;y");)" + kNext},
        ReadCase{"SemicolonAfterABadEscape", R"(user_pref("a", "\t;");)" + kNext, {}, R"(user_pref("a", "\t;");)" + kNext},
        ReadCase{"SemicolonAfterADoubt", R"(pref("a;b", 1);)" + kNext, {}, R"(pref("a;b", 1);)" + kNext},
        ReadCase{"SemicolonInACommentAfterADoubt", "user_pref(\"ok\", 1);\f// ;", {Sure("ok", I(1))}, "\f// ;"},
        ReadCase{"ByteOrderMarkAndASemicolonInTheHeader", "\xEF\xBB\xBF// Do not edit; ever\nuser_pref(\"a\", 1);",
                 {}, "\xEF\xBB\xBF// Do not edit; ever\nuser_pref(\"a\", 1);"},
        // Were the CR a line end, `user_pref("a", 2);` would be read.
        ReadCase{"CrInALineComment", "user_pref(\"ok\", 1); // x\ruser_pref(\"a\", 2);\n", {Sure("ok", I(1))},
                 " // x\ruser_pref(\"a\", 2);\n"},
        ReadCase{"NulByte", "user_pref(\"a\", 1);" + kNul + "user_pref(\"b\", 2);", {Sure("a", I(1))},
                 kNul + "user_pref(\"b\", 2);"},
        ReadCase{"NulByteInAString", "user_pref(\"a\", 1);\nuser_pref(\"b\", \"x" + kNul + "y\");",
                 {Sure("a", I(1))}, kNul + "y\");"}),
    CaseName);

// Every kind of byte a string may hold, at every place in a long string
// (the plain runs are looked at eight bytes at a time).
TEST(PreferenceStatementsTest, ReadsEachByteOfALongStringWhereverItStands) {
    struct Case {
        std::string raw;
        std::string decoded;
        bool sure;
    };
    for (const Case& c : {Case{"\\n", "\n", true}, Case{"\\\"", "\"", true}, Case{"\\\\", "\\", true},
                          Case{"'", "'", true}, Case{"\t", "\t", true}, Case{" ", " ", true}, Case{"\x7F", "\x7F", true},
                          Case{"\xC3\xA9", "\xC3\xA9", true}, Case{"\x01", "\x01", false},
                          Case{"\x1F", "\x1F", false}, Case{"\x80", "\x80", false}, Case{"\xFF", "\xFF", false}}) {
        for (std::size_t before = 0; before < 20; ++before) {
            const std::string padding(before, 'a');
            const std::string tail(before + 3, 'z');
            const std::string text = "user_pref(\"n\", \"" + padding + c.raw + tail + "\");";
            EXPECT_EQ(Read(text).statements, (std::vector<Yielded>{{"n", S(padding + c.decoded + tail), c.sure}}))
                << ::testing::PrintToString(text);
        }
    }
}

struct Ranges {
    std::string name;
    TextRange statement;
    TextRange lines;
    bool alone;
    friend bool operator==(const Ranges&, const Ranges&) = default;
};

void PrintTo(const Ranges& r, std::ostream* out) {
    *out << r.name << " [" << r.statement.begin << ", " << r.statement.end << ") lines [" << r.lines.begin << ", "
         << r.lines.end << ")" << (r.alone ? " alone" : "");
}

std::vector<Ranges> ReadRanges(std::string_view text) {
    std::vector<Ranges> ranges;
    PreferenceStatementReader reader(text);
    PreferenceStatement statement;
    while (reader.Next(statement)) {
        ranges.push_back({statement.name, statement.statement, statement.lines, statement.aloneOnLine});
    }
    return ranges;
}

// The ranges of each statement, and which lines hold one alone (what a line
// may hold besides: blanks before and after, and comments after that close
// on the line).
TEST(PreferenceStatementsTest, TellsWhereEachStatementAndItsLinesStand) {
    const std::vector<std::string> lines = {
        "// header\n",                                     // 0
        "user_pref(\"a\", 1);\n",                          // 1: alone
        " \tuser_pref(\"b\", 2); // note\r\n",             // 2: alone
        "user_pref(\"c\", 3); user_pref(\"d\", 4);\n",     // 3: two on one line
        "/* x */ user_pref(\"e\", 5);\n",                  // 4: a comment before
        "user_pref(\"f\",\n",                              // 5, 6: over two lines
        " 6);\n",                                          //
        "user_pref(\"g\", 7); /* open\n",                  // 7, 8: a comment that goes on
        "*/\n",                                            //
        "user_pref(\"h\", 8); /* closed */ # and\n",       // 9: alone
        "user_pref(\"i\", 9); 5;\n",                       // 10: not a comment after it
        "user_pref(\"j\", 10);",                           // 11: alone, at the end without LF
    };
    std::string text;
    std::vector<std::size_t> start;
    for (const std::string& line : lines) {
        start.push_back(text.size());
        text += line;
    }
    const auto at = [&](const char* needle) { return text.find(needle); };
    const auto line = [&](std::size_t first, std::size_t last) {
        return TextRange{start[first], start[last] + lines[last].size()};
    };
    const auto statement = [&](const char* begin, std::size_t length) { return TextRange{at(begin), at(begin) + length}; };
    const std::vector<Ranges> expected = {
        {"a", statement("user_pref(\"a\"", 18), line(1, 1), true},
        {"b", statement("user_pref(\"b\"", 18), line(2, 2), true},
        {"c", statement("user_pref(\"c\"", 18), line(3, 3), false},
        {"d", statement("user_pref(\"d\"", 18), line(3, 3), false},
        {"e", statement("user_pref(\"e\"", 18), line(4, 4), false},
        {"f", statement("user_pref(\"f\"", 19), line(5, 6), false},
        {"g", statement("user_pref(\"g\"", 18), line(7, 7), false},
        {"h", statement("user_pref(\"h\"", 18), line(9, 9), true},
        {"i", statement("user_pref(\"i\"", 18), line(10, 10), false},
        {"j", statement("user_pref(\"j\"", 19), line(11, 11), true},
    };
    EXPECT_EQ(ReadRanges(text), expected);
}

// A line cut by a NUL, or whose comment holds a CR with text after it, is
// not alone: taking it out would change what Didezuv reads after it.
TEST(PreferenceStatementsTest, ALineThatMayHoldMoreIsNotAlone) {
    for (const std::string& text :
         {"user_pref(\"a\", 1);" + kNul + "\n", "user_pref(\"a\", 1); // x" + kNul + "\n",
          std::string("user_pref(\"a\", 1); // x\r y\n"), std::string("user_pref(\"a\", 1); /* x\n */")}) {
        const std::vector<Ranges> ranges = ReadRanges(text);
        ASSERT_EQ(ranges.size(), 1u) << ::testing::PrintToString(text);
        EXPECT_FALSE(ranges[0].alone) << ::testing::PrintToString(text);
    }
    const std::vector<Ranges> ranges = ReadRanges("user_pref(\"a\", 1); // x\r \n");
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_TRUE(ranges[0].alone);
}

// Inputs a careless reader takes quadratic time over: one line of many
// statements, statements whose recovery skips far, strings and comments that
// never close. Each is a few megabytes, read here in well under a second;
// quadratic work would not end within the test's time limit.
TEST(PreferenceStatementsTest, ReadsLongInputsInLinearTime) {
    constexpr std::size_t kCount = 200000;
    std::string oneLine;
    std::string noSemicolon = "user_pref(\"a\", 1)";
    std::string manyErrors;
    std::string commented;
    for (std::size_t i = 0; i < kCount; ++i) {
        oneLine += "user_pref(\"a\", 1);  ";
        noSemicolon += " user_pref(\"a\", 1)";
        manyErrors += "5;";
        commented += "user_pref(\"a\", 1); /* c */ ";
    }
    struct Case {
        std::string text;
        std::size_t statements;
    };
    for (const Case& c : {Case{oneLine, kCount}, Case{noSemicolon, 0}, Case{manyErrors + kNext, 1},
                          Case{"user_pref(\"a\", '" + oneLine, 0}, Case{"/*" + oneLine, 0},
                          Case{commented, kCount},
                          Case{std::string(4 * kCount, '\f') + "user_pref(\"a\", 1);", 1},
                          Case{std::string(4 * kCount, '\n') + "user_pref(\"a\", 1);", 1}}) {
        PreferenceStatementReader reader(c.text);
        PreferenceStatement statement;
        std::size_t count = 0;
        while (reader.Next(statement)) ++count;
        EXPECT_EQ(count, c.statements);
    }
}

TEST(PreferenceStatementsTest, ValuesCompareAsDidezuvKeepsThem) {
    EXPECT_EQ(I(1), I(1));
    EXPECT_NE(I(1), B(true));
    EXPECT_NE(I(1), S("1"));
    EXPECT_NE(B(true), B(false));
    EXPECT_NE(S("a"), S("A"));
    // Only the field of the kind counts.
    PreferenceValue stale = I(5);
    stale.text = "left over";
    EXPECT_EQ(stale, I(5));
}

TEST(PreferenceStatementsTest, EditsReplaceRemoveAndInsertLines) {
    const std::string text = "a\nb\nc\n";
    EXPECT_EQ(ApplyTextEdits(text, {}), text);
    EXPECT_EQ(ApplyTextEdits(text, {{{2, 4}, {}}}), "a\nc\n");
    EXPECT_EQ(ApplyTextEdits(text, {{{0, 0}, "z\n"}, {{2, 4}, "B\n"}, {{6, 6}, "d\n"}}), "z\na\nB\nc\nd\n");
}

}  // namespace
}  // namespace zephrix
