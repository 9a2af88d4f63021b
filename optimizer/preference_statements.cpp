/*
 * Reads user_pref("name", value); statements out of a preference file's text the way the browser
 * reads them, and splices edits back into that text. StatementParser reads one statement from a
 * given position. It notes the earliest place where the browser's reading is uncertain (a doubt)
 * and reports whether a statement applied, failed with a known place to resume, or leaves
 * resumption uncertain. PreferenceStatementReader runs one parser per statement over the text up
 * to its first NUL, moving past errors and stopping for good at the first uncertain point, which
 * it records in unsureFrom_. For each applied statement it also finds the whole lines the
 * statement sits on and whether it is alone there. ApplyTextEdits uses such ranges to rebuild the
 * text.
 */
#include "optimizer/preference_statements.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace zephrix {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only these four count as plain blanks. Form feed and vertical tab are skipped too, but they
// raise a doubt.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Words are ASCII identifiers, so user_pref, true and false must each be one whole word token.
bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordByte(char c) { return IsWordStart(c) || IsDigit(c); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `count` hex digits at `at`; -1 when they are not all there.
long HexNumber(std::string_view text, std::size_t at, std::size_t count) {
    // The first test keeps text.size() - at from wrapping when at lies past the end.
    if (at > text.size() || text.size() - at < count) return -1;
    long value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int digit = HexDigit(text[at + i]);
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
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at `at` (a byte from 0x80
// up), 0 when there is none: overlong forms, surrogates and code points
// beyond U+10FFFF are not UTF-8.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned long code = 0;
    // Leads C0 and C1 could start only overlong two-byte forms, and leads from F5 up only values
    // beyond U+10FFFF, so none of these starts a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // The whole sequence must fit in the text; a cut one is not UTF-8.
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    // For example, E0 80 80 decodes to 0, which is below 0x800 and so overlong. ED A0 80 decodes
    // to 0xD800, a surrogate, and F4 90 80 80 decodes to 0x110000.
    if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return 0;
    if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return 0;
    return length;
}

// The bytes a string holds as they stand, with nothing to decide: printable
// ASCII and tab, but the backslash (and the closing quote).
constexpr std::array<bool, 256> kPlainStringBytes = [] {
    // The quote is left out of this table because it depends on which quote opened the string;
    // IsPlainStringByte adds that check.
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte) plain[static_cast<std::size_t>(byte)] = byte != '\\';
    plain['\t'] = true;
    return plain;
}();

bool IsPlainStringByte(char c, char quote) {
    return kPlainStringBytes[static_cast<unsigned char>(c)] && c != quote;
}

// Whether one of the eight bytes of `word` may not be plain: one below 0x20
// or from 0x80 up, a backslash or the quote. (A byte below 0x20 borrows from
// the next one, which may then look not plain too; that only sends the eight
// bytes to the byte-by-byte test.)
bool MayHoldNotPlainByte(std::uint64_t word, char quote) {
    // Subtracting 0x20 from every byte sets a high bit in any byte below 0x20, and or-ing in the
    // word catches bytes from 0x80 up. After the xor, a zero byte marks a backslash or the quote.
    // The test never misses such a byte, and a false hit only ends the eight-byte loop early.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const auto holdsZero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; };
    return (((word - kOnes * 0x20) | word) & kHighBits) != 0 || holdsZero(word ^ (kOnes * '\\')) ||
           holdsZero(word ^ (kOnes * static_cast<unsigned char>(quote)));
}

// The end of the run of plain bytes from `at`.
std::size_t PlainRunEnd(std::string_view text, std::size_t at, char quote) {
    // Reads eight bytes at a time while a whole word remains, using memcpy to avoid unaligned
    // reads. The byte loop then finishes the tail, or the word that held a byte that is not plain.
    while (text.size() - at >= sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (MayHoldNotPlainByte(word, quote)) break;
        at += sizeof word;
    }
    while (at < text.size() && IsPlainStringByte(text[at], quote)) ++at;
    return at;
}

enum class TokenKind { kEnd, kWord, kDigits, kString, kPunctuation, kOther };

// Begin and end are offsets into the parser's text. Is checks only the first byte, which is enough
// because punctuation tokens are one byte long.
struct Token {
    TokenKind kind = TokenKind::kEnd;
    std::size_t begin = 0;
    std::size_t end = 0;   // a string that does not close: the end of the text
    bool broken = false;   // a string with an error in it

    bool Is(char punctuation, std::string_view text) const {
        return kind == TokenKind::kPunctuation && text[begin] == punctuation;
    }
};

// One attempt at one statement from a given position, as Didezuv reads it,
// with the doubts of the header taken the lenient way and remembered.
class StatementParser {
public:
    enum class Result {
        kNone,     // nothing but blanks and comments up to the end of the text
        kApplied,  // a statement, sure when no doubt was met
        kError,    // one that does not parse
        kStop,     // where reading goes on is not sure
    };

    StatementParser(std::string_view text, PreferenceStatement& out) : text_(text), out_(out) {}

    Result Parse(std::size_t from);

    std::size_t start = 0;  // the statement's first token
    std::size_t after = 0;  // kApplied: after its `;`; kError: where reading goes on
    bool sure = true;

private:
    std::string_view text_;
    PreferenceStatement& out_;
    std::size_t at_ = 0;
    std::size_t doubt_ = npos;  // the earliest doubt
    // Set when a line comment holds a CR followed by other text. Parse and Fail then return kStop.
    bool stop_ = false;

    // Keeps the earliest doubt, because from that point on it is uncertain where reading goes on.
    void Doubt(std::size_t at) { doubt_ = std::min(doubt_, at); }
    // A ';' in the range means that taking the doubt or error the other way could resume reading
    // at a different statement.
    bool HasSemicolon(std::size_t from, std::size_t to) const {
        return from < to && text_.substr(from, to - from).find(';') != npos;
    }
    void SkipBlanksAndComments();
    Token NextToken(std::string* decoded);
    Token Lex(std::string* decoded);
    Token LexString(std::size_t begin, std::string* decoded);
    Result Fail(const Token& broken);
    Result Value();
};

void StatementParser::SkipBlanksAndComments() {
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (IsBlank(c)) {
            ++at_;
        } else if (c == '\f' || c == '\v') {
            Doubt(at_);
            ++at_;
        } else if (at_ == 0 && text_.starts_with(kByteOrderMark)) {
            Doubt(0);
            at_ = kByteOrderMark.size();
        } else if (c == '#' || (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/')) {
            // For example, "# a\rb\n" stops reading, because a reader taking the CR as a line end
            // would read b as code, while "# a\r \n" is skipped normally.
            const std::size_t lf = std::min(text_.find('\n', at_), text_.size());
            // After a CR that is not the line end's, only blanks may follow:
            // were the CR a line end, anything else would be read.
            const std::size_t cr = text_.substr(at_, lf - at_).find('\r');
            if (cr != npos) {
                for (std::size_t i = at_ + cr; i < lf; ++i) {
                    if (text_[i] != ' ' && text_[i] != '\t' && text_[i] != '\r') {
                        stop_ = true;
                        return;
                    }
                }
            }
            at_ = lf;
        } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '*') {
            const std::size_t close = text_.find("*/", at_ + 2);
            at_ = close == npos ? text_.size() : close + 2;
        } else {
            return;
        }
    }
}

Token StatementParser::NextToken(std::string* decoded) {
    SkipBlanksAndComments();
    if (stop_) return Token{};
    return Lex(decoded);
}

// Punctuation covers only ( ) , ; + and -. Any other byte becomes a one-byte kOther token, which
// every step of Parse rejects through Fail.
Token StatementParser::Lex(std::string* decoded) {
    Token token;
    token.begin = at_;
    // At the end, a kEnd token sits empty at the text's size, so Fail finds no ';' after it.
    if (at_ >= text_.size()) {
        token.begin = token.end = text_.size();
        return token;
    }
    const char c = text_[at_];
    std::size_t end = at_ + 1;
    if (IsWordStart(c)) {
        token.kind = TokenKind::kWord;
        while (end < text_.size() && IsWordByte(text_[end])) ++end;
    } else if (IsDigit(c)) {
        token.kind = TokenKind::kDigits;
        while (end < text_.size() && IsDigit(text_[end])) ++end;
    } else if (c == '"' || c == '\'') {
        token = LexString(at_, decoded);
        at_ = token.end;
        return token;
    } else if (c == '(' || c == ')' || c == ',' || c == ';' || c == '+' || c == '-') {
        token.kind = TokenKind::kPunctuation;
    } else {
        token.kind = TokenKind::kOther;
    }
    token.end = end;
    at_ = end;
    return token;
}

// Decoded bytes go into *decoded when it is given. Otherwise escapes land in the throwaway string
// and plain runs are not copied at all. A bad escape marks the token broken, but lexing goes on to
// the closing quote, so the token's end stays right.
Token StatementParser::LexString(std::size_t begin, std::string* decoded) {
    Token token;
    token.kind = TokenKind::kString;
    token.begin = begin;
    const char quote = text_[begin];
    std::string ignored;
    std::string& out = decoded != nullptr ? *decoded : ignored;
    out.clear();
    std::size_t at = begin + 1;
    while (true) {
        const std::size_t run = PlainRunEnd(text_, at, quote);
        if (decoded != nullptr) out.append(text_.substr(at, run - at));
        at = run;
        if (at >= text_.size()) {
            token.broken = true;  // it does not close
            token.end = text_.size();
            return token;
        }
        const char c = text_[at];
        if (c == quote) {
            token.end = at + 1;
            return token;
        }
        if (c == '\\') {
            if (at + 1 >= text_.size()) {
                token.broken = true;
                token.end = text_.size();
                return token;
            }
            const char escape = text_[at + 1];
            at += 2;
            switch (escape) {
                case '"':
                case '\'':
                case '\\': out += escape; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 'x': {
                    const long value = HexNumber(text_, at, 2);
                    if (value < 0) {
                        token.broken = true;
                        break;
                    }
                    at += 2;
                    // \x00 and \x80 to \xFF raise a doubt. The value is written as a code point,
                    // so \xE9 gives the two bytes C3 A9.
                    if (value == 0 || value >= 0x80) Doubt(begin);
                    AppendUtf8(out, static_cast<unsigned long>(value));
                    break;
                }
                case 'u': {
                    long value = HexNumber(text_, at, 4);
                    if (value < 0) {
                        token.broken = true;
                        break;
                    }
                    at += 4;
                    if (value >= 0xD800 && value <= 0xDBFF && text_.substr(at, 2) == "\\u") {
                        const long low = HexNumber(text_, at + 2, 4);
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
                            at += 6;
                        }
                    }
                    if ((value >= 0xD800 && value <= 0xDFFF) || value == 0) Doubt(begin);
                    if (value >= 0xD800 && value <= 0xDFFF) value = 0xFFFD;
                    AppendUtf8(out, static_cast<unsigned long>(value));
                    break;
                }
                default: token.broken = true; break;
            }
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t length = Utf8Length(text_, at);
            // A byte from 0x80 up that starts no well-formed sequence is copied alone, with a
            // doubt.
            if (length == 0) {
                Doubt(begin);
                out += c;
                ++at;
            } else {
                out.append(text_.substr(at, length));
                at += length;
            }
            continue;
        }
        Doubt(begin);  // a raw control character
        out += c;
        ++at;
    }
}

// The statement does not parse at `broken`: reading goes on after the next
// `;`, counted from where the error or the earliest doubt could be taken to
// be. All those must give the same `;`.
StatementParser::Result StatementParser::Fail(const Token& broken) {
    // A stop met while skipping comments outranks the error.
    if (stop_) return Result::kStop;
    // For example, with a doubt at 10, a broken token at 30 to 35 and a ';' at 20, reading could
    // go on after 20 or after the next ';' past 35, so the result is kStop.
    if (HasSemicolon(std::min(doubt_, broken.begin), broken.end)) return Result::kStop;
    const std::size_t semicolon = text_.find(';', broken.end);
    after = semicolon == npos ? text_.size() : semicolon + 1;
    return Result::kError;
}

StatementParser::Result StatementParser::Parse(std::size_t from) {
    at_ = from;
    SkipBlanksAndComments();
    if (stop_) return Result::kStop;
    if (at_ >= text_.size()) {
        // A doubt taken as an error would skip to a `;` in a comment after it.
        return HasSemicolon(doubt_, text_.size()) ? Result::kStop : Result::kNone;
    }
    start = at_;
    const Token keyword = Lex(nullptr);
    if (keyword.kind != TokenKind::kWord) return Fail(keyword);
    // Any other word is still read as the keyword, but it raises a doubt.
    if (text_.substr(keyword.begin, keyword.end - keyword.begin) != "user_pref") Doubt(keyword.begin);
    const Token open = NextToken(nullptr);
    if (!open.Is('(', text_)) return Fail(open);
    const Token name = NextToken(&out_.name);
    // out_.name is filled even when the statement fails later, so out_ holds a valid statement
    // only after kApplied.
    if (name.kind != TokenKind::kString || name.broken) return Fail(name);
    const Token comma = NextToken(nullptr);
    if (!comma.Is(',', text_)) return Fail(comma);
    const Result value = Value();
    if (value != Result::kApplied) return value;
    const Token close = NextToken(nullptr);
    if (!close.Is(')', text_)) return Fail(close);
    const Token semicolon = NextToken(nullptr);
    if (!semicolon.Is(';', text_)) return Fail(semicolon);
    after = semicolon.end;
    sure = doubt_ == npos;
    // A ';' after the earliest doubt and before this statement's own ';' means reading could have
    // resumed there instead.
    if (HasSemicolon(doubt_, semicolon.begin)) return Result::kStop;
    return Result::kApplied;
}

// The value after the comma, into out_.value; kApplied when it is one.
StatementParser::Result StatementParser::Value() {
    PreferenceValue& value = out_.value;
    const Token token = NextToken(&value.text);
    if (token.kind == TokenKind::kString) {
        if (token.broken) return Fail(token);
        value.kind = PreferenceValue::Kind::kString;
        return Result::kApplied;
    }
    if (token.kind == TokenKind::kWord) {
        const std::string_view word = text_.substr(token.begin, token.end - token.begin);
        if (word != "true" && word != "false") return Fail(token);
        value.kind = PreferenceValue::Kind::kBool;
        // out_ is reused from statement to statement, and a word token leaves text untouched, so
        // an earlier string value would otherwise stay.
        value.text.clear();
        value.boolean = word == "true";
        return Result::kApplied;
    }
    bool negative = false;
    Token digits = token;
    if (token.Is('+', text_) || token.Is('-', text_)) {
        negative = token.Is('-', text_);
        digits = NextToken(nullptr);
        // A blank or comment between the sign and the digits raises a doubt just after the sign.
        if (digits.begin != token.end) Doubt(token.end);
    }
    if (digits.kind != TokenKind::kDigits) return Fail(digits);
    std::size_t first = digits.begin;
    while (first + 1 < digits.end && text_[first] == '0') ++first;
    // Ten digits at most, so that the sum below stays far inside 64 bits.
    if (digits.end - first > 10) return Fail(digits);
    long long number = 0;
    for (std::size_t i = first; i < digits.end; ++i) number = number * 10 + (text_[i] - '0');
    // The int32 range applies: -2147483648 is accepted and +2147483648 fails, so the negation
    // below always fits.
    if (number > (negative ? 2147483648LL : 2147483647LL)) return Fail(digits);
    value.kind = PreferenceValue::Kind::kInt;
    value.text.clear();
    value.integer = static_cast<std::int32_t>(negative ? -number : number);
    return Result::kApplied;
}

}  // namespace

// Each factory sets the kind and the one field that kind uses.
PreferenceValue PreferenceValue::Bool(bool value) {
    PreferenceValue result;
    result.kind = Kind::kBool;
    result.boolean = value;
    return result;
}

PreferenceValue PreferenceValue::Int(std::int32_t value) {
    PreferenceValue result;
    result.kind = Kind::kInt;
    result.integer = value;
    return result;
}

PreferenceValue PreferenceValue::String(std::string value) {
    PreferenceValue result;
    result.kind = Kind::kString;
    result.text = std::move(value);
    return result;
}

// Only the field of the shared kind is compared, so leftover text on a bool or int value does not
// matter.
bool operator==(const PreferenceValue& a, const PreferenceValue& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case PreferenceValue::Kind::kBool: return a.boolean == b.boolean;
        case PreferenceValue::Kind::kInt: return a.integer == b.integer;
        case PreferenceValue::Kind::kString: return a.text == b.text;
    }
    // Reached only for a kind outside the enum's three values.
    return false;
}

// Text after the first NUL is never parsed. unsureFrom_ then marks where the cut lies, and
// AloneOnLine uses the size difference.
PreferenceStatementReader::PreferenceStatementReader(std::string_view text)
    : whole_(text), text_(text.substr(0, text.find('\0'))) {
    if (text_.size() < whole_.size()) unsureFrom_ = text_.size();
}

// Errors are passed over inside the loop. The end of the text or a stop finishes the reader for
// good, and a stop also records where certainty ends.
bool PreferenceStatementReader::Next(PreferenceStatement& statement) {
    while (!finished_) {
        StatementParser parser(text_, statement);
        switch (parser.Parse(at_)) {
            case StatementParser::Result::kNone: finished_ = true; return false;
            case StatementParser::Result::kStop:
                unsureFrom_ = at_;
                finished_ = true;
                return false;
            case StatementParser::Result::kError: at_ = parser.after; break;
            case StatementParser::Result::kApplied: {
                at_ = parser.after;
                statement.sure = parser.sure;
                statement.statement = {parser.start, parser.after};
                const std::size_t lf = LineEndAfter(parser.after);
                // The lines run from the start of the statement's first line through the LF after
                // its ';', or to the text's end when no LF follows. For "a\nuser_pref(\"x\",
                // 1);\n", they run from 2 to the end.
                statement.lines = {LineStartOf(parser.start), lf < text_.size() ? lf + 1 : text_.size()};
                statement.aloneOnLine = AloneOnLine(statement);
                return true;
            }
        }
    }
    return false;
}

// Positions only grow under Next, so each LF is found once in total. An earlier position resets
// the cache and rescans from the start.
std::size_t PreferenceStatementReader::LineStartOf(std::size_t position) {
    if (position < lineQuery_) {  // not asked by Next, whose positions only grow
        lineQuery_ = 0;
        lineStart_ = 0;
    }
    // The last LF before `position`, looked for forwards from the last
    // question (one search for each line in between).
    const std::string_view before = text_.substr(0, position);
    for (std::size_t lf = before.find('\n', lineQuery_); lf != npos; lf = before.find('\n', lf + 1)) {
        lineStart_ = lf + 1;
    }
    lineQuery_ = position;
    return lineStart_;
}

// The cached LF answers any position between the last question and that LF, so statements on one
// line share one search.
std::size_t PreferenceStatementReader::LineEndAfter(std::size_t position) {
    if (lfQuery_ != npos && position >= lfQuery_ && position <= lfAt_) return lfAt_;
    lfQuery_ = position;
    lfAt_ = std::min(text_.find('\n', position), text_.size());
    return lfAt_;
}

// True when only spaces or tabs come before the statement on its line, the statement stays on one
// line, only blanks and closed comments follow it, and the line ends in LF or at the true end of
// the text.
bool PreferenceStatementReader::AloneOnLine(const PreferenceStatement& statement) const {
    const auto [begin, end] = statement.statement;
    std::size_t before = begin;
    while (before > statement.lines.begin && (text_[before - 1] == ' ' || text_[before - 1] == '\t')) --before;
    if (before != statement.lines.begin) return false;
    const bool lineEnded = statement.lines.end > 0 && text_[statement.lines.end - 1] == '\n';
    if (!lineEnded && text_.size() != whole_.size()) return false;  // cut at a NUL
    if (text_.substr(begin, end - begin).find('\n') != npos) return false;  // over more lines
    const std::size_t lineEnd = lineEnded ? statement.lines.end - 1 : statement.lines.end;
    const std::string_view rest = text_.substr(end, lineEnd - end);
    std::size_t at = 0;
    while (at < rest.size()) {
        const char c = rest[at];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
        } else if (c == '#' || rest.substr(at, 2) == "//") {
            const std::size_t cr = rest.find('\r', at);
            // A line comment ends the line, unless a CR inside it is followed by text that a
            // reader taking CR as a line end would read.
            return cr == npos || rest.find_first_not_of(" \t\r", cr) == npos;
        } else if (rest.substr(at, 2) == "/*") {
            const std::size_t close = rest.find("*/", at + 2);
            // An unclosed block comment carries on over later lines, so the statement is not
            // alone.
            if (close == npos) return false;
            at = close + 2;
        } else {
            return false;
        }
    }
    return true;
}

// Edits must come in text order and must not overlap. Each one copies the text from the last
// edit's end up to its own range's begin, then adds its replacement. For example, "abcdef" with
// [1,3) to "X" and [4,5) to "" gives "aXdf".
std::string ApplyTextEdits(std::string_view text, const std::vector<TextEdit>& edits) {
    std::string result;
    std::size_t size = text.size();
    for (const TextEdit& edit : edits) size += edit.replacement.size();
    result.reserve(size);
    std::size_t copied = 0;
    for (const TextEdit& edit : edits) {
        result.append(text.substr(copied, edit.range.begin - copied));
        result += edit.replacement;
        copied = edit.range.end;
    }
    result.append(text.substr(copied));
    return result;
}

}  // namespace zephrix
