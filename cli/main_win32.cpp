// zephrix.exe, the command-line tool on Windows. The system hands the
// arguments over as UTF-16 (wmain), and they become UTF-8, the program's text,
// so a path outside the ANSI code page arrives whole. Standard output and
// standard error that are a console show the text through the console's wide
// call, so that every path shows as it is; redirected to a file or a pipe
// they get the UTF-8 bytes, for scripts and for readers of --json.

#include <string>
#include <vector>

#include "cli/program.h"
#include "platform/console_output_win32.h"
#include "platform/wide_text.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(zephrix::platform::Utf8(argv[i]));
    const zephrix::platform::ConsoleStreams console;
    return zephrix::cli::RunProgram(arguments);
}
