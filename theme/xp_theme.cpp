#include "theme/xp_theme.h"

#include <initializer_list>
#include <utility>

#include "platform/platform.h"

namespace zephrix {
namespace {

using Attributes = std::initializer_list<std::pair<const char*, const char*>>;

std::string Element(int indent, const char* opening, Attributes attributes, const char* closing) {
    std::string line(static_cast<std::size_t>(indent), ' ');
    line += opening;
    for (const auto& [name, value] : attributes) {
        line += ' ';
        line += name;
        line += "=\"";
        line += value;
        line += '"';
    }
    line += closing;
    return line;
}

}  // namespace

std::string ThemeManifestText() {
    const std::string lines[] = {
        Element(0, "<?xml", {{"version", "1.0"}, {"encoding", "UTF-8"}, {"standalone", "yes"}}, "?>"),
        Element(0, "<assembly", {{"xmlns", "urn:schemas-microsoft-com:asm.v1"}, {"manifestVersion", "1.0"}}, ">"),
        Element(5, "<assemblyIdentity",
                {{"version", "1.0.0.0"},
                 {"processorArchitecture", "X86"},
                 {"name", "Tolvenmarque.WindowsXP.Example"},
                 {"type", "win32"}},
                " />"),
        Element(5, "<description>Windows XP Theme.</description>", {}, ""),
        Element(5, "<dependency>", {}, ""),
        Element(10, "<dependentAssembly>", {}, ""),
        Element(15, "<assemblyIdentity",
                {{"type", "win32"},
                 {"name", "Microsoft.Windows.Common-Controls"},
                 {"version", "6.0.0.0"},
                 {"processorArchitecture", "X86"},
                 {"publicKeyToken", "6595b64144ccf1df"},
                 {"language", "*"}},
                " />"),
        Element(10, "</dependentAssembly>", {}, ""),
        Element(5, "</dependency>", {}, ""),
        Element(0, "</assembly>", {}, ""),
    };
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

std::string ExecutableNameWithoutExtension(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0) return fileName;
    return fileName.substr(0, dot);
}

std::string ThemeManifestPath(const std::string& folder, const std::string& executableName) {
    std::string path = folder;
    if (path.empty() || path.back() != platform::kSeparator) path += platform::kSeparator;
    path += executableName;
    std::string tail = executableName.size() >= 4 ? executableName.substr(executableName.size() - 4) : executableName;
    for (char& c : tail) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    path += tail == ".exe" ? ".manifest" : ".exe.manifest";
    return path;
}

void WriteThemeManifestFor(const std::string& folder, const std::string& fileName) {
    const std::string path = ThemeManifestPath(folder, ExecutableNameWithoutExtension(fileName));
    if (platform::FileExists(path)) return;
    // A folder of that name is not found by the look-up; the write then fails.
    if (platform::IsDirectory(path)) return;
    // Written as one line of text output, which appends one CR LF. The text
    // takes the file's name whole or not at all: a manifest cut short by a
    // failed write would stop the program from starting, and every later
    // start would find it and leave it so. A failed write leaves no file, and
    // the next start tries again.
    if (!platform::ReplaceFileWithBytes(path, ThemeManifestText() + "\r\n", nullptr)) return;
    // Read-only, hidden and system, as the program's own file beside it.
    platform::SetAttributes(path, platform::kReadOnly | platform::kHidden | platform::kSystem | platform::kArchive,
                            nullptr);
}

void WriteThemeManifest() {
    std::string folder;
    std::string fileName;
    if (platform::GetExecutableLocation(folder, fileName)) WriteThemeManifestFor(folder, fileName);
}

}  // namespace zephrix
