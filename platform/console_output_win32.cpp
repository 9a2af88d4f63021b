#include "platform/console_output_win32.h"

#include <windows.h>

#include <cstring>
#include <iostream>
#include <string>

namespace zephrix::platform {
namespace {

// The length of the UTF-8 sequence that `lead` starts; 1 for any other byte.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    return 1;
}

// How many of the bytes end where a UTF-8 sequence ends: all of them, or all
// but a last sequence whose end has not come yet.
std::size_t WholeSequences(const char* bytes, std::size_t size) {
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
        return SequenceLength(byte) > back ? size - back : size;
    }
    return size;
}

bool WriteWide(HANDLE console, const std::wstring& text) {
    // In pieces (old consoles took at most 64 KB a call), never between the
    // two halves of a surrogate pair.
    constexpr std::size_t kPiece = 8192;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t count = text.size() - at < kPiece ? text.size() - at : kPiece;
        if (at + count < text.size() && text[at + count - 1] >= 0xD800 && text[at + count - 1] <= 0xDBFF) --count;
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data() + at, static_cast<DWORD>(count), &written, nullptr) || written == 0) {
            return false;
        }
        at += written;
    }
    return true;
}

}  // namespace

bool IsConsole(void* handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

ConsoleOutput::ConsoleOutput(void* console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

ConsoleOutput::~ConsoleOutput() { Show(true); }

ConsoleOutput::int_type ConsoleOutput::overflow(int_type c) {
    if (!Show(false)) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int ConsoleOutput::sync() { return Show(false) ? 0 : -1; }

bool ConsoleOutput::Show(bool all) {
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t whole = all ? size : WholeSequences(pbase(), size);
    bool ok = true;
    if (whole > 0) {
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, pbase(), static_cast<int>(whole), nullptr, 0);
        std::wstring text(static_cast<std::size_t>(length), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, pbase(), static_cast<int>(whole), text.data(), length);
        ok = length > 0 && WriteWide(static_cast<HANDLE>(console_), text);
    }
    // What is left (at most three bytes of a sequence) starts the buffer again.
    const std::size_t rest = size - whole;
    std::memmove(buffer_, pbase() + whole, rest);
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(rest));
    return ok;
}

ConsoleStreams::Redirect::Redirect(std::ostream& stream, void* handle) : stream(stream), console(handle) {
    if (IsConsole(handle)) old = stream.rdbuf(&console);
}

ConsoleStreams::Redirect::~Redirect() {
    if (old == nullptr) return;
    stream.flush();
    stream.rdbuf(old);
}

ConsoleStreams::ConsoleStreams()
    : out_(std::cout, ::GetStdHandle(STD_OUTPUT_HANDLE)), err_(std::cerr, ::GetStdHandle(STD_ERROR_HANDLE)) {}

}  // namespace zephrix::platform
