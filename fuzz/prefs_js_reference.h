/*
 * Reads preference statements with ReadAll, which cuts the text at its first NUL, skips blanks and
 * comments, lexes tokens with LexAt and LexString, and records each statement of the shape word (
 * string , value ) ; as a Found with its name, kept value and whether it is sure. Given folds a
 * user.js reading into the last value of each name that IsOwnPreference accepts, or gives nothing
 * when the reading is not whole. Clean calls Given on both user.js texts and keeps the names that
 * had a sure value before and are gone after. It then drops each prefs.js line that holds one sure
 * statement of such a name with the same value, and nothing else but blanks and closed comments.
 */
#pragma once

// A second, deliberately plain reading of prefs.js and user.js, written
// apart from optimizer/preference_statements.cpp from the same rules (see
// the header of optimizer/preference_statements.h), and the clean-up of
// prefs.js by the value-matched rule on top of it. The fuzz target checks
// that the program's plan of a change (PlanPrefsJsChange, with no record)
// takes out exactly the lines this one does. Speed
// does not matter here; plainness does: code points are decoded into a
// u32string, lines are cut first and looked up by position.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "optimizer/prefs_js.h"

namespace zephrix::fuzz::reference {

// Also serves as the "no doubt" value: it is the largest size_t, so std::min over doubt positions
// keeps the earliest real one.
constexpr std::size_t kNone = std::string_view::npos;

// kEnd is past the end of the text, kMark one of ( ) , ; + -, and kStray any other single byte
// that starts no other token.
enum class Kind { kEnd, kWord, kDigits, kString, kMark, kStray };

// A token spans bytes [from, to) of the text; the last three fields are set only for strings.
struct Tok {
    Kind kind = Kind::kEnd;
    std::size_t from = 0;
    std::size_t to = 0;
    bool bad = false;          // a string with an error
    std::size_t doubt = kNone; // a string with a doubt: its start
    std::u32string chars;      // a string's characters
};

// A value as kept: 'b' with 0/1, 'i' with the number, 's' with the text.
struct Kept {
    char kind = 0;
    long long number = 0;
    std::u32string text;
    // Defaulted equality compares all three fields, so a boolean never equals a number of the same
    // value.
    bool operator==(const Kept&) const = default;
};

struct Found {
    std::size_t from = 0;  // the first token
    std::size_t to = 0;    // after the ;
    std::u32string name;
    Kept value;
    // False when any doubt fell within the statement or within the blanks and comments just before
    // it.
    bool sure = true;
};

struct Read {
    std::vector<Found> found;
    bool whole = true;  // read to the end with no doubt about where reading went
};

inline bool Hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
// Every caller checks each digit with Hex first, so std::stoul does not throw here.
inline unsigned HexOf(std::string_view s) { return static_cast<unsigned>(std::stoul(std::string(s), nullptr, 16)); }

// Decodes one raw UTF-8 character at `i` (a byte from 0x80 up) into `c`;
// its length, or 0 when the bytes are not a well-formed character.
inline std::size_t RawChar(std::string_view t, std::size_t i, char32_t& c) {
    const unsigned char b = static_cast<unsigned char>(t[i]);
    // The lead byte gives the length: 0xC0-0xDF two bytes, 0xE0-0xEF three, 0xF0-0xF4 four. A
    // continuation byte 0x80-0xBF gives 0, and leads past 0xF4 are refused.
    std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (n == 0 || b > 0xF4 || i + n > t.size()) return 0;
    // Keeps the payload bits of the lead byte with the mask 0x1F, 0x0F or 0x07. For C3 A9 it gives
    // 3, and the loop then makes (3 << 6) | 0x29 = 0xE9.
    c = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char x = static_cast<unsigned char>(t[i + k]);
        if (x < 0x80 || x > 0xBF) return 0;
        c = (c << 6) | (x & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 decodes to 0, below the 0x80 a two-byte form needs), values
    // past U+10FFFF, and surrogates.
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

inline Tok LexString(std::string_view t, std::size_t from) {
    Tok s;
    s.kind = Kind::kString;
    s.from = from;
    // Only the opening quote closes the string; the other quote is an ordinary character inside
    // it.
    const char q = t[from];
    std::size_t i = from + 1;
    // A doubt always points at the string's start, not at the doubtful character, so ReadAll's
    // semicolon checks begin at the string's start.
    auto doubt = [&] { s.doubt = from; };
    for (;;) {
        // An unterminated string is bad and runs to the end of the text.
        if (i >= t.size()) {
            s.bad = true;
            s.to = t.size();
            return s;
        }
        const char c = t[i];
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == q) {
            s.to = i + 1;
            return s;
        }
        if (c == '\\') {
            if (i + 1 >= t.size()) {
                s.bad = true;
                s.to = t.size();
                return s;
            }
            const char e = t[i + 1];
            if (e == '"' || e == '\'' || e == '\\') {
                s.chars += static_cast<char32_t>(e);
                i += 2;
            } else if (e == 'n' || e == 'r') {
                s.chars += e == 'n' ? U'\n' : U'\r';
                i += 2;
            } else if (e == 'x' && i + 3 < t.size() && Hex(t[i + 2]) && Hex(t[i + 3])) {
                const unsigned v = HexOf(t.substr(i + 2, 2));
                if (v == 0 || v >= 0x80) doubt();
                s.chars += static_cast<char32_t>(v);
                i += 4;
            } else if (e == 'u' && i + 5 < t.size() && Hex(t[i + 2]) && Hex(t[i + 3]) && Hex(t[i + 4]) &&
                       Hex(t[i + 5])) {
                unsigned v = HexOf(t.substr(i + 2, 4));
                i += 6;
                const bool high = v >= 0xD800 && v < 0xDC00;
                const bool pair = high && i + 5 < t.size() && t[i] == '\\' && t[i + 1] == 'u' && Hex(t[i + 2]) &&
                                  Hex(t[i + 3]) && Hex(t[i + 4]) && Hex(t[i + 5]) &&
                                  HexOf(t.substr(i + 2, 4)) >= 0xDC00 && HexOf(t.substr(i + 2, 4)) < 0xE000;
                if (pair) {
                    v = 0x10000 + ((v - 0xD800) << 10) + (HexOf(t.substr(i + 2, 4)) - 0xDC00);
                    i += 6;
                } else if (v >= 0xD800 && v < 0xE000) {
                    doubt();
                    v = 0xFFFD;
                }
                if (v == 0) doubt();
                s.chars += static_cast<char32_t>(v);
            } else {
                s.bad = true;  // reading goes on after the backslash and its letter
                i += 2;
            }
        } else if (u >= 0x80) {
            char32_t ch = 0;
            const std::size_t n = RawChar(t, i, ch);
            // A malformed raw byte becomes U+FFFD and only that byte is consumed, so the next byte
            // is tried afresh.
            if (n == 0) {
                doubt();
                s.chars += 0xFFFD;
                ++i;
            } else {
                s.chars += ch;
                i += n;
            }
        } else {
            // Raw control characters, a line feed inside the string included, are kept but
            // doubted; a tab is not.
            if (u < 0x20 && c != '\t') doubt();
            s.chars += static_cast<char32_t>(u);
            ++i;
        }
    }
}

inline Tok LexAt(std::string_view t, std::size_t i) {
    Tok k;
    k.from = i;
    // Past the end gives a zero-width kEnd token, which every expectation in ReadAll rejects.
    if (i >= t.size()) {
        k.from = k.to = t.size();
        return k;
    }
    const char c = t[i];
    auto word = [](char x) { return std::isalnum(static_cast<unsigned char>(x)) || x == '_'; };
    auto digit = [](char x) { return x >= '0' && x <= '9'; };
    std::size_t j = i + 1;
    if (c == '"' || c == '\'') return LexString(t, i);
    // A digit run stops at the first non-digit, so 12ab lexes as digits 12 and then the word ab; a
    // word may hold digits after its first character.
    if (digit(c)) {
        k.kind = Kind::kDigits;
        while (j < t.size() && digit(t[j])) ++j;
    } else if (word(c)) {
        k.kind = Kind::kWord;
        while (j < t.size() && word(t[j])) ++j;
    } else if (std::string_view("(),;+-").find(c) != kNone) {
        k.kind = Kind::kMark;
    } else {
        k.kind = Kind::kStray;
    }
    k.to = j;
    return k;
}

// Reads a whole text as the rules say.
inline Read ReadAll(std::string_view whole) {
    Read r;
    // Everything from the first NUL on is ignored, and a NUL alone makes the reading not whole.
    const std::string_view t = whole.substr(0, std::min(whole.find('\0'), whole.size()));
    if (t.size() < whole.size()) r.whole = false;
    // Tells whether a ; lies in [a, b). A doubt that reaches across a ; leaves it unknown where a
    // statement ends, and ends the reading as not whole.
    auto semicolonIn = [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b && i < t.size(); ++i) {
            if (t[i] == ';') return true;
        }
        return false;
    };
    std::size_t p = 0;
    while (true) {
        // Doubt and stop start fresh for each statement, so the blanks and comments before a
        // statement count toward it.
        std::size_t doubt = kNone;
        bool stop = false;
        std::size_t i = p;
        auto skip = [&] {
            while (i < t.size()) {
                if (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n') {
                    ++i;
                } else if (t[i] == '\f' || t[i] == '\v') {
                    doubt = std::min(doubt, i);
                    ++i;
                } else if (i == 0 && t.substr(0, 3) == "\xEF\xBB\xBF") {
                    doubt = 0;
                    i = 3;
                } else if (t[i] == '#' || t.substr(i, 2) == "//") {
                    // A line comment runs to the LF. Any character other than a space or tab after
                    // a CR inside it sets stop, which ends the whole reading.
                    bool afterCr = false;
                    while (i < t.size() && t[i] != '\n') {
                        if (t[i] == '\r') afterCr = true;
                        else if (afterCr && t[i] != ' ' && t[i] != '\t') stop = true;
                        ++i;
                    }
                    if (stop) return;
                } else if (t.substr(i, 2) == "/*") {
                    const std::size_t e = t.find("*/", i + 2);
                    // An unclosed block comment swallows the rest of the text.
                    i = e == kNone ? t.size() : e + 2;
                } else {
                    return;
                }
            }
        };
        auto next = [&] {
            skip();
            Tok k = LexAt(t, i);
            if (k.doubt != kNone) doubt = std::min(doubt, k.doubt);
            i = k.to;
            return k;
        };
        auto mark = [&](const Tok& k, char m) { return k.kind == Kind::kMark && t[k.from] == m; };
        skip();
        if (stop) {
            r.whole = false;
            return r;
        }
        // A doubt among the trailing blanks still ends the reading as not whole when a ; follows
        // it, as in \v// x;.
        if (i >= t.size()) {
            if (doubt != kNone && semicolonIn(doubt, t.size())) r.whole = false;
            return r;
        }
        Found f;
        f.from = i;
        // Parses; on an error gives the broken token.
        std::optional<Tok> broken;
        // Each early return stores the token that broke the expected shape; the name and a string
        // value must close without error.
        [&] {
            Tok k = next();
            if (k.kind != Kind::kWord) return void(broken = k);
            // Any other word, such as pref, is still read but makes the statement unsure.
            if (t.substr(k.from, k.to - k.from) != "user_pref") doubt = std::min(doubt, k.from);
            k = next();
            if (stop || !mark(k, '(')) return void(broken = k);
            k = next();
            if (stop || k.kind != Kind::kString || k.bad) return void(broken = k);
            f.name = k.chars;
            k = next();
            if (stop || !mark(k, ',')) return void(broken = k);
            k = next();
            if (stop) return void(broken = k);
            if (k.kind == Kind::kString && !k.bad) {
                f.value = {'s', 0, k.chars};
            } else if (k.kind == Kind::kWord && (t.substr(k.from, k.to - k.from) == "true" ||
                                                 t.substr(k.from, k.to - k.from) == "false")) {
                f.value = {'b', t[k.from] == 't' ? 1 : 0, {}};
            } else {
                long long sign = 1;
                if (mark(k, '+') || mark(k, '-')) {
                    sign = mark(k, '-') ? -1 : 1;
                    const std::size_t after = k.to;
                    k = next();
                    if (stop) return void(broken = k);
                    // A blank or comment between the sign and the digits makes the statement
                    // unsure.
                    if (k.from != after) doubt = std::min(doubt, after);
                }
                if (k.kind != Kind::kDigits) return void(broken = k);
                std::string digits(t.substr(k.from, k.to - k.from));
                // Leading zeros are removed but one digit stays: 0007 becomes 7, and 000 becomes
                // 0.
                digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
                // The length test comes first, so std::stoll never sees more than ten digits. The
                // range is a 32-bit int, and 2147483648 is allowed only after a minus.
                if (digits.size() > 10 || std::stoll(digits) > (sign < 0 ? 2147483648LL : 2147483647LL)) {
                    return void(broken = k);
                }
                f.value = {'i', sign * std::stoll(digits), {}};
            }
            k = next();
            if (stop || !mark(k, ')')) return void(broken = k);
            k = next();
            if (stop || !mark(k, ';')) return void(broken = k);
            f.to = k.to;
        }();
        if (stop) {
            r.whole = false;
            return r;
        }
        // A broken statement is skipped to the next ; at or after the broken token. If a ; already
        // lies between the first doubt (or the token) and the token's end, the reading ends as not
        // whole; foo; does this, since its ; is the broken token.
        if (broken) {
            if (semicolonIn(std::min(doubt, broken->from), broken->to)) {
                r.whole = false;
                return r;
            }
            const std::size_t s = t.find(';', broken->to);
            p = s == kNone ? t.size() : s + 1;
            continue;
        }
        // A sure end needs no ; between the first doubt and the statement's own closing ; at f.to
        // - 1.
        if (doubt != kNone && semicolonIn(doubt, f.to - 1)) {
            r.whole = false;
            return r;
        }
        f.sure = doubt == kNone;
        r.found.push_back(f);
        p = f.to;
    }
}

// Values from ReadAll are at most U+10FFFF and never surrogates, so these four ranges cover them
// all.
inline std::string Utf8(const std::u32string& s) {
    std::string out;
    for (const char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Our names a user.js gives: each with its last value, none when unsure;
// nullopt for the whole when it is not read to its end.
inline std::optional<std::map<std::string, std::optional<Kept>>> Given(std::string_view userJs) {
    const Read r = ReadAll(userJs);
    if (!r.whole) return std::nullopt;
    std::map<std::string, std::optional<Kept>> given;
    for (const Found& f : r.found) {
        const std::string name = Utf8(f.name);
        // Later statements overwrite earlier ones, so the last one wins. An unsure statement
        // leaves the name present without a value, which still stops Clean from removing that
        // name.
        if (IsOwnPreference(name)) given[name] = f.sure ? std::optional(f.value) : std::nullopt;
        const std::size_t nul = name.find('\0');
        if (!f.sure && nul != std::string::npos && IsOwnPreference(name.substr(0, nul))) {
            given[name.substr(0, nul)] = std::nullopt;
        }
    }
    return given;
}

// Whether the rest of a line after a statement holds only blanks and
// comments that close on it.
inline bool OnlyCommentsAfter(std::string_view rest) {
    // rest runs from after the ; up to the line's LF, so any CR here lies within the line or just
    // before the LF.
    for (std::size_t i = 0; i < rest.size();) {
        if (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\r') {
            ++i;
        } else if (rest[i] == '#' || rest.substr(i, 2) == "//") {
            // A line comment holding a CR is accepted only when nothing but blanks and CRs follows
            // the first CR, which matches the stop rule of ReadAll.
            const std::size_t cr = rest.find('\r', i);
            if (cr == kNone) return true;
            for (std::size_t k = cr; k < rest.size(); ++k) {
                if (rest[k] != ' ' && rest[k] != '\t' && rest[k] != '\r') return false;
            }
            return true;
        } else if (rest.substr(i, 2) == "/*" && rest.find("*/", i + 2) != kNone) {
            i = rest.find("*/", i + 2) + 2;
        } else {
            return false;
        }
    }
    return true;
}

// What leaves prefs.js: the new text, and the lines without their line end.
struct Cleanup {
    std::string bytes;
    std::vector<std::string> removedLines;
};

inline Cleanup Clean(std::string_view stored, std::string_view oldUserJs, std::string_view newUserJs) {
    Cleanup result;
    const auto before = Given(oldUserJs);
    const auto after = Given(newUserJs);
    std::map<std::string, Kept> leaving;
    // Nothing leaves unless both user.js texts are read whole. A name leaves when the old text
    // gave it a sure value and the new one does not name it at all.
    if (before && after) {
        for (const auto& [name, value] : *before) {
            if (value && after->count(name) == 0) leaving[name] = *value;
        }
    }
    // The lines of the text before its first NUL; a line's end is its LF.
    const std::string_view cut = stored.substr(0, std::min(stored.find('\0'), stored.size()));
    // starts holds the offset of each line; a text ending in LF gets an empty last line.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < cut.size(); ++i) {
        if (cut[i] == '\n') starts.push_back(i + 1);
    }
    auto lineOf = [&](std::size_t at) {
        // Gives the index of the line holding at: with starts {0, 10, 25}, offset 12 makes
        // upper_bound return index 2, so the line is 1.
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
    };
    std::vector<bool> leaves(starts.size(), false);
    if (!leaving.empty()) {
        // Statements read before a stop still count, even when prefs.js is not read whole.
        for (const Found& f : ReadAll(stored).found) {
            const auto it = leaving.find(Utf8(f.name));
            if (!f.sure || it == leaving.end() || !(it->second == f.value)) continue;
            const std::size_t line = lineOf(f.from);
            // f.to - 1 is the closing ;, so the whole statement must lie within one line.
            if (lineOf(f.to - 1) != line) continue;
            const bool last = line + 1 == starts.size();
            if (last && cut.size() < stored.size()) continue;  // runs on into the NUL
            const std::size_t end = last ? cut.size() : starts[line + 1] - 1;
            // end excludes the LF here; the text before the statement may hold only spaces and
            // tabs.
            const std::string_view before_ = cut.substr(starts[line], f.from - starts[line]);
            if (before_.find_first_not_of(" \t") != kNone) continue;
            if (!OnlyCommentsAfter(cut.substr(f.to, end - f.to))) continue;
            leaves[line] = true;
        }
    }
    std::size_t copied = 0;
    for (std::size_t line = 0; line < starts.size(); ++line) {
        if (!leaves[line]) continue;
        const bool last = line + 1 == starts.size();
        // Here end includes the LF, so a removed line leaves together with its line end. The bytes
        // between removals, including any after the first NUL, are copied from stored.
        const std::size_t end = last ? cut.size() : starts[line + 1];
        std::string text(cut.substr(starts[line], end - starts[line]));
        result.bytes.append(stored.substr(copied, starts[line] - copied));
        copied = end;
        // removedLines gets the line without its LF, then without one CR before it.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
        result.removedLines.push_back(text);
    }
    result.bytes.append(stored.substr(copied));
    return result;
}

}  // namespace zephrix::fuzz::reference
