#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"

namespace zephrix::reliability {

namespace fs = std::filesystem;

// What a tree of files looks like: for every entry below the root, its type
// and, for a file, its size and a digest of its bytes (over 1 GiB: its inode
// and time of change instead); for a link, its target.
// Two snapshots are equal exactly when nothing in the tree was added, removed
// or changed.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const fs::path& root);

// A digest of a file's bytes, read in pieces (big files cost no memory).
std::string FileDigest(const fs::path& path);

// The entries that differ between two snapshots, for failure messages.
std::string Differences(const Snapshot& before, const Snapshot& after);

// Makes a file of `size` bytes quickly: a hole (it reads as zeros) followed by
// `tail`, so that the file is `size` bytes long in all.
void WriteSparseFile(const fs::path& path, std::uintmax_t size, const std::string& tail);

// Chooses the named or the unnamed way of the writers' temporary files for
// the object's life; afterwards the unnamed one is allowed again, also when
// an assertion ends the test early.
class TemporaryWay {
public:
    explicit TemporaryWay(bool unnamed) { platform::testing::AllowUnnamedTemporaryFiles(unnamed); }
    ~TemporaryWay() { platform::testing::AllowUnnamedTemporaryFiles(true); }
    TemporaryWay(const TemporaryWay&) = delete;
    TemporaryWay& operator=(const TemporaryWay&) = delete;
};

struct ProgramRun {
    bool exited = false;  // false: ended by a signal
    int status = -1;      // exit status, or the signal's number
    std::string out;
    std::string err;
};

// Runs the command-line tool with `arguments` and no standard input, with the
// environment of this process less every variable named "appdata" in any
// case, plus `environment` ("NAME=value" entries, replacing those of the same
// name).
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace zephrix::reliability
