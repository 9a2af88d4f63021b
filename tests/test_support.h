#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zephrix::test {

namespace fs = std::filesystem;

// Reads a file's bytes; empty when it cannot be read.
std::string ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const std::string& bytes);
// The names in a folder, sorted.
std::vector<std::string> ListFolder(const fs::path& folder);
// A file of tests/data.
fs::path DataFile(const std::string& relative);

// A throwaway "appdata" tree for one test: sets APPDATA to a new temporary
// folder for the test's life and gives back the old environment after it.
class AppdataTree {
public:
    AppdataTree();
    ~AppdataTree();
    AppdataTree(const AppdataTree&) = delete;
    AppdataTree& operator=(const AppdataTree&) = delete;

    const fs::path& Root() const { return root_; }
    fs::path DidezuvFolder() const { return root_ / "Mozilla" / "Didezuv"; }
    // Makes the Didezuv folder, a profiles.ini naming `profile` in
    // [Profile0] and the profile folder. Returns the preference file path.
    fs::path MakeProfile(const std::string& profile = "Profiles/abcd1234.default");
    void WriteProfilesIni(const std::string& content);

private:
    fs::path root_;
    std::vector<std::pair<std::string, std::string>> savedEnvironment_;
};

}  // namespace zephrix::test
