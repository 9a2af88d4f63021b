// Writes the visual-style manifest of the window program into a folder (at
// build time, for the installer), with the writer the window itself runs at
// start: the same name beside VozivurOzurora.exe and the same bytes. The
// folder must not hold a manifest yet, or the writer leaves it alone.
//
//   zephrix_write_theme_manifest FOLDER
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "theme/xp_theme.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zephrix_write_theme_manifest FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string window = "VozivurOzurora.exe";
    const std::string path =
        zephrix::ThemeManifestPath(folder, zephrix::ExecutableNameWithoutExtension(window));
    if (zephrix::platform::FileExists(path)) {
        std::fprintf(stderr, "zephrix_write_theme_manifest: %s exists already\n", path.c_str());
        return 1;
    }
    zephrix::WriteThemeManifestFor(folder, window);
    if (!zephrix::platform::FileExists(path)) {
        std::fprintf(stderr, "zephrix_write_theme_manifest: could not write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
