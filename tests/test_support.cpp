#include "test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

extern char** environ;

namespace zephrix::test {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) ADD_FAILURE() << "could not write " << path;
}

std::vector<std::string> ListFolder(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::path DataFile(const std::string& relative) { return fs::path(ZEPHRIX_TEST_DATA_DIR) / relative; }

AppdataTree::AppdataTree() {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("zephrix-test-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root_);
    // Every variable named "appdata" in any case goes; the tree's APPDATA comes in.
    std::vector<std::string> names;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "appdata") {
            savedEnvironment_.emplace_back(name, text.substr(name.size() + 1));
            names.push_back(name);
        }
    }
    for (const std::string& name : names) ::unsetenv(name.c_str());
    ::setenv("APPDATA", root_.string().c_str(), 1);
}

AppdataTree::~AppdataTree() {
    ::unsetenv("APPDATA");
    for (const auto& [name, value] : savedEnvironment_) ::setenv(name.c_str(), value.c_str(), 1);
    std::error_code error;
    // Folders made read-only by a test must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(root_, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(root_, error);
}

fs::path AppdataTree::MakeProfile(const std::string& profile) {
    fs::create_directories(DidezuvFolder() / profile);
    WriteProfilesIni("[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=" +
                     profile + "\r\nDefault=1\r\n");
    return DidezuvFolder() / profile / "user.js";
}

void AppdataTree::WriteProfilesIni(const std::string& content) {
    WriteBytes(DidezuvFolder() / "profiles.ini", content);
}

}  // namespace zephrix::test
