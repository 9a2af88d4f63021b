/*
 * Helpers for reliability tests that run the command-line tool as a child process and check what
 * it left on disk. TakeSnapshot records each entry below a root as a text line: a file's size,
 * FNV-1a digest and mode, or a huge file's inode and modification time. Differences turns two
 * snapshots into removed, changed and added lines. WriteSparseFile builds large files cheaply,
 * RunProgram forks the tool and collects its exit status and output, and Lines splits that output.
 */
#include "reliability/reliability_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace zephrix::reliability {

// FNV-1a over the file's bytes.
std::string FileDigest(const fs::path& path) {
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO with no writer; a file that
    // cannot be opened gives the fixed text "unreadable" instead of a digest.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "unreadable";
    std::uint64_t hash = 1469598103934665603ULL;
    char buffer[1 << 16];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ULL;
        }
    }
    ::close(fd);
    return std::to_string(hash);
}

namespace {

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Matches "appdata" in any letter case, so "AppData" and "APPDATA" match while "appdata2" fails on
// its length.
bool IsAppdataName(const std::string& name) {
    if (name.size() != 7) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != "appdata"[i]) return false;
    }
    return true;
}

}  // namespace

Snapshot TakeSnapshot(const fs::path& root) {
    Snapshot snapshot;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path& path = it->path();
        // Keys are paths relative to the root; std::map keeps them sorted, which also orders the
        // lines Differences prints.
        const std::string name = path.lexically_relative(root).string();
        struct stat info {};
        // lstat describes a link itself rather than its target; an entry deleted between listing
        // and lstat is recorded as vanished.
        if (::lstat(path.c_str(), &info) != 0) {
            snapshot[name] = "vanished";
            continue;
        }
        std::ostringstream entry;
        if (S_ISLNK(info.st_mode)) {
            entry << "link to " << fs::read_symlink(path, error).string();
        } else if (S_ISDIR(info.st_mode)) {
            entry << "folder";
        } else if (S_ISREG(info.st_mode) && info.st_size > (off_t{1} << 30)) {
            // Too big to read for every snapshot: any write changes its inode or its time.
            entry << "file of " << info.st_size << " bytes, inode " << info.st_ino << ", modified "
                  << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec << ", mode " << std::oct
                  << (info.st_mode & 07777);
        } else if (S_ISREG(info.st_mode)) {
            // std::oct is set only after the size and digest, so those stay decimal while the
            // mode, masked to its permission bits, prints in octal, e.g. 0644 as 644.
            entry << "file of " << info.st_size << " bytes, digest " << FileDigest(path) << ", mode " << std::oct
                  << (info.st_mode & 07777);
        } else {
            entry << "special file, mode " << std::oct << info.st_mode;
        }
        snapshot[name] = entry.str();
    }
    return snapshot;
}

// Walks before for removals and changes, then after for additions; equal snapshots give an empty
// string.
std::string Differences(const Snapshot& before, const Snapshot& after) {
    std::ostringstream text;
    for (const auto& [name, entry] : before) {
        const auto found = after.find(name);
        if (found == after.end()) {
            text << "  removed " << name << " (" << entry << ")\n";
        } else if (found->second != entry) {
            text << "  changed " << name << ": " << entry << " -> " << found->second << "\n";
        }
    }
    for (const auto& [name, entry] : after) {
        if (before.count(name) == 0) text << "  added " << name << " (" << entry << ")\n";
    }
    return text.str();
}

void WriteSparseFile(const fs::path& path, std::uintmax_t size, const std::string& tail) {
    fs::create_directories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_GE(size, tail.size());
    // With size 10 and tail "abc", the tail is written at offset 7 and fills bytes 7 to 9.
    const auto offset = static_cast<off_t>(size - tail.size());
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), offset), static_cast<ssize_t>(tail.size()));
    // ftruncate sets the length even when tail is empty and pwrite wrote nothing, leaving the
    // whole file a hole.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& overrides) {
    ProgramRun run;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string name = NameOf(*entry);
        // Drops every appdata-named variable and every variable an override names; the overrides
        // are appended afterwards, so they replace inherited values instead of sitting beside
        // them.
        bool replaced = IsAppdataName(name);
        for (const std::string& override : overrides) replaced = replaced || NameOf(override) == name;
        if (!replaced) environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), overrides.begin(), overrides.end());
    // envp is built only after environment stops growing, since inserting could move the strings
    // and leave earlier data() pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // execve does no PATH search, so argv[0] must be the tool's full path.
    std::vector<std::string> args{ZEPHRIX_CLI_PATH};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Output goes to unnamed temporary files: a pipe could fill up and block.
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr) {
        ADD_FAILURE() << "no temporary file for the output";
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // _exit(127) after a failed execve ends the child without running this process's exit
        // handlers.
        const int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(err), 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
        // The child's writes moved the shared file offset to the end; rewinding sets it back so
        // ReadAll sees the output from its start.
        std::rewind(file);
        *text = ReadAll(::fileno(file));
        std::fclose(file);
    }
    return run;
}

// getline drops each '\n' but keeps a '\r', and a final newline adds no empty last line; empty
// text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace zephrix::reliability
