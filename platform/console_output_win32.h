#pragma once

// Text for a Windows console. The program's text is UTF-8; a console shows
// bytes in its own code page, which holds few of the world's letters, so
// text for a console goes through the console's wide call instead. Windows
// only.

#include <cstddef>
#include <ostream>
#include <streambuf>

namespace zephrix::platform {

// Whether the handle (a HANDLE) is a console's screen, not a file, a pipe or
// nothing.
bool IsConsole(void* handle);

// A stream buffer that shows UTF-8 text on the console `console` (a HANDLE)
// through WriteConsoleW. A UTF-8 sequence that a flush cuts in two waits in
// the buffer for its end; bytes that are no UTF-8 show as U+FFFD. A failed
// write fails the stream.
class ConsoleOutput : public std::streambuf {
public:
    explicit ConsoleOutput(void* console);
    ~ConsoleOutput() override;
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Shows the buffer's whole UTF-8 sequences (`all`: every byte) and keeps
    // the rest at its start.
    bool Show(bool all);

    void* console_;
    char buffer_[4096];
};

// While it lives, standard output and standard error that are a console show
// their text through ConsoleOutput; redirected to a file or a pipe they keep
// the UTF-8 bytes, for scripts and for readers of --json.
class ConsoleStreams {
public:
    ConsoleStreams();
    ConsoleStreams(const ConsoleStreams&) = delete;
    ConsoleStreams& operator=(const ConsoleStreams&) = delete;

private:
    struct Redirect {
        Redirect(std::ostream& stream, void* handle);
        ~Redirect();
        Redirect(const Redirect&) = delete;
        Redirect& operator=(const Redirect&) = delete;
        std::ostream& stream;
        ConsoleOutput console;
        std::streambuf* old = nullptr;
    };
    Redirect out_;
    Redirect err_;
};

}  // namespace zephrix::platform
