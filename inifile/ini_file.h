#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zephrix {

// The longest value ReadIniValue and ParseIniValue return: the system's
// private-profile reader keeps one place of its 255-character buffer for the
// terminating zero, and these two keep its results.
inline constexpr std::size_t kIniValueLimit = 254;

// The rules by which an INI text is read, those of the Windows
// private-profile reader:
// - lines end at CR or LF; bytes 0x09-0x0D, 0x1A and space are trimmed from
//   lines, section names, keys and values, and from a query;
// - section and key names match ignoring the case of A-Z only;
// - a section header runs from "[" to the last "]" on its line (to the line's
//   end when there is none); what follows it is ignored;
// - a key line splits at its first "="; a line without "=" is a key with an
//   empty value; ";" and "#" start no comment; key lines before the first
//   section belong to none;
// - only the first section of a name counts (later ones of the same name are
//   ignored whole), and in it the first key of a name;
// - a value of two or more characters that starts and ends with the same quote
//   (" or ') loses that pair; a NUL ends the value.

// One key line of a section: its name and its value, as views into the text
// that was parsed.
struct IniEntry {
    std::string_view key;
    std::string_view value;
};

// One section: its name and its key lines in the order of the text.
struct IniSection {
    std::string_view name;
    std::vector<IniEntry> entries;

    // The value of the first key of that name, whole (never cut); nothing
    // when the section has no such key.
    std::optional<std::string_view> Find(std::string_view key) const;
};

// Every section of `text`, each name once (its first section), in the order
// of the text; one pass, time linear in the text's size. The views point
// into `text`, which must outlive the result.
std::vector<IniSection> ParseIniSections(std::string_view text);

// The value of `key` in `section` of an INI text, by the rules above, cut to
// its first 254 characters; empty when the section or the key is missing.
std::string ParseIniValue(std::string_view content, std::string_view section, std::string_view key);

// The same from the INI file at `iniPath`, read with our own reader (never
// the system's) and decoded with DecodeIniText; empty when the file, the
// section or the key is missing.
std::string ReadIniValue(std::string section, std::string key, std::string iniPath);

// The text of an INI file as the parsers take it, in UTF-8:
// - a byte order mark says the encoding: UTF-8 (the mark goes), UTF-16
//   little-endian (as editors save "Unicode") or big-endian, turned into
//   UTF-8 (an unpaired surrogate or an odd last byte becomes U+FFFD);
// - without a mark, valid UTF-8 (what Didezuv writes, plain ASCII included)
//   stays as it is;
// - anything else is text in the system's ANSI code page on Windows and is
//   converted from it; on other systems its bytes stay as they are.
std::string DecodeIniText(std::string bytes);

// Whether `text` is valid UTF-8: no stray or missing continuation byte, no
// overlong form, no surrogate, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

}  // namespace zephrix
