// zephrix.exe, the command-line tool on Windows. The system hands the
// arguments over as UTF-16 (wmain), and they become UTF-8, the program's text,
// so a path outside the ANSI code page arrives whole. Standard output and
// standard error that are a console show the text through the console's wide
// call, so that every path shows as it is; redirected to a file or a pipe
// they get the UTF-8 bytes, for scripts and for readers of --json.

#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/console_output_win32.h"
#include "cli/program.h"
#include "platform/wide_text.h"

namespace {

// Shows a stream's text on its console for the object's life, when the
// stream's handle is a console.
class ConsoleStream {
public:
    ConsoleStream(std::ostream& stream, HANDLE handle) : stream_(stream), console_(handle) {
        if (zephrix::cli::IsConsole(handle)) old_ = stream_.rdbuf(&console_);
    }
    ~ConsoleStream() {
        if (old_ != nullptr) {
            stream_.flush();
            stream_.rdbuf(old_);
        }
    }
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;

private:
    std::ostream& stream_;
    zephrix::cli::ConsoleOutput console_;
    std::streambuf* old_ = nullptr;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(zephrix::platform::Utf8(argv[i]));
    const ConsoleStream out(std::cout, ::GetStdHandle(STD_OUTPUT_HANDLE));
    const ConsoleStream err(std::cerr, ::GetStdHandle(STD_ERROR_HANDLE));
    return zephrix::cli::RunProgram(arguments);
}
