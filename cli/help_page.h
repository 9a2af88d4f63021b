#pragma once

#include <string>

namespace zephrix::cli {

// The help page the About box opens: what each choice does and the exact
// preferences it writes, backup and restore, and the command-line tool, as
// one HTML page built from the same tables the writer uses.
std::string HelpPageHtml();

}  // namespace zephrix::cli
