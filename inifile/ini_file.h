#pragma once

#include <string>
#include <string_view>

namespace zephrix {

// The longest value ReadIniValue returns: the system's reader keeps one place
// of its 255-character buffer for the terminating zero.
inline constexpr std::size_t kIniValueLimit = 254;

// The value of `key` in `section` of the INI file at `iniPath`, at most 254
// characters; empty when the file, the section or the key is missing.
std::string ReadIniValue(std::string section, std::string key, std::string iniPath);

// The same over the file's bytes, without touching any file. Follows the
// rules of the Windows private-profile reader:
// - lines end at CR or LF; bytes 0x09-0x0D, 0x1A and space are trimmed from
//   lines, section names, keys and values, and from the query;
// - section and key names match ignoring the case of A-Z only;
// - a section header runs from "[" to the last "]" on its line (to the line's
//   end when there is none); what follows it is ignored;
// - a key line splits at its first "="; a line without "=" is a key with an
//   empty value; ";" and "#" start no comment;
// - only the first section of a name is searched, the first key of a name wins;
// - a value of two or more characters that starts and ends with the same quote
//   (" or ') loses that pair; a NUL ends the value; it is cut to 254 characters.
std::string ParseIniValue(std::string_view content, std::string_view section, std::string_view key);

// The text of a profiles.ini file as ParseIniValue takes it: without a UTF-8
// byte order mark at its start, and a file that starts with the UTF-16
// little-endian mark (as editors save "Unicode") turned into UTF-8 (an
// unpaired surrogate or an odd last byte becomes U+FFFD). Other bytes are
// given back as they are.
std::string DecodeIniText(std::string_view bytes);

}  // namespace zephrix
