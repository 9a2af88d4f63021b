// zephrix, the command-line tool, where the system hands the arguments over
// as bytes (UTF-8). Windows starts it at wmain (main_win32.cpp) instead.

#include <string>
#include <vector>

#include "cli/program.h"

int main(int argc, char** argv) { return zephrix::cli::RunProgram(std::vector<std::string>(argv + 1, argv + argc)); }
