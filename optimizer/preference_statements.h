#pragma once

// How Didezuv reads its preference files, prefs.js and user.js, and the one
// reader of their statements that the program uses for both (standard library
// only, no copy of the text, linear time).
//
// What Didezuv does:
//  - Comments run from `//` or `#` to the end of the line (its LF) and from
//    `/*` to `*/` across lines (to the end of the text when it does not
//    close). Nothing inside one is applied. Blanks are space, tab, CR and
//    LF; blanks and comments may stand between any two tokens.
//  - A statement is `user_pref ( name , value ) ;`. The name is a string.
//    A value is `true`, `false`, an integer or a string:
//      an integer is decimal digits after at most one sign (`+7` is 7,
//      leading zeros are allowed: `0012` is 12) and fits in 32 bits
//      (-2147483648..2147483647);
//      a string stands in "..." or '...' and knows the escapes \" \' \\ \n
//      \r \xNN and \uNNNN, where a surrogate pair is one character; any
//      other escape (\t, for one) is an error. Didezuv keeps strings in
//      UTF-8 and writes them back with the characters themselves.
//  - A statement that does not parse is skipped, and reading goes on after
//    the next `;`, whatever lies between (strings and comments included):
//    in `user_pref("a", 1) user_pref("b", 2);` neither is applied.
//
// Where that does not settle what Didezuv does, the reader does not guess.
// A statement is *sure* when Didezuv applies it, with this name and value,
// however the open questions below are answered; the reader yields it
// unsure when it holds one of these doubts (Didezuv may skip it as an error,
// or keep another value):
//  - another word than user_pref in user_pref's shape (`pref("a", 1);`),
//    which may set the name as another kind of preference (in any other
//    shape it is an error like any other);
//  - in a string: \xNN from 80 up (the byte NN or the character U+00NN),
//    \x00 and \u0000 (a NUL may end the string), a surrogate without its
//    pair (yielded as U+FFFD), bytes that are not UTF-8, and a raw control
//    character other than tab (a raw CR or LF included);
//  - a sign apart from its digits (`- 5`, `-/* */5`);
//  - a form feed or vertical tab among the blanks;
//  - a UTF-8 byte order mark at the start of the text.
// Where reading goes on after an error is itself open: after the next `;`
// counted from the start of the token that broke the statement, from the
// point in it where the error showed, or from its end; and a doubt taken as
// an error counts from where it stands (one in a string from the string's
// start, a sign apart from its digits from just after the sign). When a `;`
// stands between the earliest of these and the `;` the reading above goes
// on after (the statement's own, or the first after the broken token; or
// the end of the text), the answers differ, and the reader stops: it
// yields nothing more, and UnsureFrom() says from where. So `;;`, or
// `user_pref("a", 1;` (this `;`, or the next one?), stop it. It also stops
// at a line comment in which a CR is followed by more than blanks (were the
// CR a line end, that would be read), and at a NUL byte (which Didezuv may
// take for the end of the text).
//
// Statements that do not parse are never yielded. Each statement comes with
// its byte ranges and whether its line holds it alone, so that a caller can
// find the line of a name, and replace or remove it or add one beside it
// with ApplyTextEdits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zephrix {

// A value as Didezuv keeps it: two spellings of one value compare equal
// (`+08191` and `8191`; "a\"b" and 'a"b'; "\u00e9" and "é").
struct PreferenceValue {
    enum class Kind { kBool, kInt, kString };
    Kind kind = Kind::kBool;
    bool boolean = false;
    std::int32_t integer = 0;
    std::string text;  // kString: UTF-8

    static PreferenceValue Bool(bool value);
    static PreferenceValue Int(std::int32_t value);
    static PreferenceValue String(std::string value);

    friend bool operator==(const PreferenceValue& a, const PreferenceValue& b);
};

// Bytes [begin, end) of a text.
struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct PreferenceStatement {
    std::string name;       // its escapes decoded
    PreferenceValue value;  // as Didezuv keeps it
    bool sure = true;       // false: Didezuv may skip it, or keep another name or value (see above)
    TextRange statement;    // from its first token (user_pref) to after its `;`
    // The line(s) it stands on: from the start of the line where it begins
    // to after the LF that ends the line where it ends (or the end of the
    // text when no LF follows).
    TextRange lines;
    // Its lines hold this statement and nothing else that counts: one line,
    // only spaces and tabs before it, after it only blanks and comments
    // that close on the line (`//` or `#` to the line end, `/* */`), then
    // the LF or the end of the text. Taking those lines out, or putting
    // other bytes there, changes nothing else that Didezuv reads.
    bool aloneOnLine = false;
};

// Walks a text (which it does not copy: the text must outlive the reader)
// and yields, in order, each statement that Didezuv may apply.
class PreferenceStatementReader {
public:
    explicit PreferenceStatementReader(std::string_view text);

    // The next statement into `statement` (its buffers are reused); false at
    // the end of what can be read.
    bool Next(PreferenceStatement& statement);

    // After Next gave false: where reading stopped being sure (see above),
    // or npos when the whole text was read. Statements from there on may be
    // applied although Next did not yield them.
    std::size_t UnsureFrom() const { return finished_ ? unsureFrom_ : std::string_view::npos; }

private:
    std::string_view whole_;  // the text given
    std::string_view text_;   // the text before its first NUL
    std::size_t at_ = 0;      // where the next statement is looked for
    std::size_t unsureFrom_ = std::string_view::npos;
    bool finished_ = false;
    // Caches that keep the line ranges linear: the line start of position
    // lineQuery_, and the first LF at or after lfQuery_.
    std::size_t lineQuery_ = 0;
    std::size_t lineStart_ = 0;
    std::size_t lfQuery_ = std::string_view::npos;
    std::size_t lfAt_ = 0;
    std::string scratch_;

    std::size_t LineStartOf(std::size_t position);
    std::size_t LineEndAfter(std::size_t position);
    bool AloneOnLine(const PreferenceStatement& statement) const;
};

// One change of a text: the bytes [range.begin, range.end) become
// `replacement` (an empty range inserts it, an empty replacement removes).
struct TextEdit {
    TextRange range;
    std::string replacement;
};

// The text with the edits made; they must be in order and not overlap.
std::string ApplyTextEdits(std::string_view text, const std::vector<TextEdit>& edits);

}  // namespace zephrix
