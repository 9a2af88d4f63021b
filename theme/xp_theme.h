#pragma once

#include <string>

namespace zephrix {

// The side-by-side manifest that binds the program to version 6 of the
// common controls: ten lines joined by CR LF, without a line end after the
// last one (604 characters). The file gets one CR LF more: 606 bytes.
std::string ThemeManifestText();

// The executable's file name without its extension ("Tuner.exe" -> "Tuner").
std::string ExecutableNameWithoutExtension(const std::string& fileName);

// Folder, one separator unless the folder ends in one, the name, then
// ".manifest" when the name ends in ".exe" (any case), else ".exe.manifest".
std::string ThemeManifestPath(const std::string& folder, const std::string& executableName);

// Writes the manifest for an executable in `folder` named `fileName`, unless a
// file of that name exists (whatever its attributes), and marks it read-only,
// hidden, system and archive. Every step that fails is skipped; the manifest
// is written whole or not at all.
void WriteThemeManifestFor(const std::string& folder, const std::string& fileName);

// Makes sure the manifest lies beside the running executable. Never reports
// an error. The window readies the common controls itself.
void WriteThemeManifest();

}  // namespace zephrix
