// zephrix.exe run as a user or a script runs it: its arguments given as
// UTF-16 on the command line, its output read from a pipe (UTF-8 bytes) or
// from the console it writes to (wide text); profile folders named in any
// language, profile paths longer than the system's classic limit, and a
// user.def that carries the read-only, hidden or system attribute.

#include <windows.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/console_output_win32.h"
#include "platform/wide_text.h"
#include "test_support.h"

namespace zephrix {
namespace {

using nlohmann::json;
using test::AppdataTree;
using test::fs::path;

std::string Utf8Of(const std::wstring& text) { return platform::Utf8(text); }

// The file's bytes, read through the wide call with the path as it is given
// (the long-path form included); empty when it cannot be read.
std::string ReadAt(const std::wstring& file) {
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes;
    if (handle == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    ::CloseHandle(handle);
    return bytes;
}

void WriteAt(const std::wstring& file, const std::string& bytes) {
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "could not write a file " << file.size() << " characters long";
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ::CloseHandle(handle);
}

// The names in a folder, sorted, as the system gives them.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// The path of the program under test, made absolute: a child started in
// another working folder finds it too.
std::wstring ProgramPath() {
    const std::wstring given = path(ZEPHRIX_CLI_PROGRAM).make_preferred().wstring();
    wchar_t full[MAX_PATH] = {};
    const DWORD length = ::GetFullPathNameW(given.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(full, length) : given;
}

// One argument as the C runtime splits a command line: in quotes, with the
// backslashes before a quote (and at the end) doubled.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

struct ProgramRun {
    DWORD status = 259;
    std::string out;  // the bytes the program wrote to standard output
    std::string err;
};

// Reads a pipe to its end.
void ReadAll(HANDLE pipe, std::string& bytes) {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
}

// An inheritable handle the child may take for its standard input: nothing
// to read, and no terminal.
HANDLE OpenNullDevice() {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    return ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                         OPEN_EXISTING, 0, nullptr);
}

// Runs zephrix.exe with `arguments` in the folder `workingFolder` (the
// test's own when empty). Its standard output and error are pipes, or the
// console `console` when one is given.
ProgramRun RunZephrix(const std::vector<std::wstring>& arguments, const std::wstring& workingFolder = {},
                      HANDLE console = nullptr) {
    const std::wstring program = ProgramPath();
    std::wstring commandLine = Quoted(program);
    for (const std::wstring& argument : arguments) commandLine += L" " + Quoted(argument);

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE outRead = nullptr;
    HANDLE outWrite = nullptr;
    HANDLE errRead = nullptr;
    HANDLE errWrite = nullptr;
    ProgramRun run;
    if (console == nullptr) {
        if (!::CreatePipe(&outRead, &outWrite, &inheritable, 0) || !::CreatePipe(&errRead, &errWrite, &inheritable, 0)) {
            ADD_FAILURE() << "no pipe";
            return run;
        }
        ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    }
    const HANDLE input = OpenNullDevice();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = console != nullptr ? console : outWrite;
    startup.hStdError = console != nullptr ? console : errWrite;
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                                          &process) != 0;
    // The child holds its own ends now: a pipe ends when the child does.
    if (outWrite != nullptr) ::CloseHandle(outWrite);
    if (errWrite != nullptr) ::CloseHandle(errWrite);
    ::CloseHandle(input);
    if (started) {
        if (console == nullptr) {
            std::thread errors([&] { ReadAll(errRead, run.err); });
            ReadAll(outRead, run.out);
            errors.join();
        }
        if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
            ::TerminateProcess(process.hProcess, 9);
            ADD_FAILURE() << "zephrix.exe did not end";
        }
        ::GetExitCodeProcess(process.hProcess, &run.status);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "zephrix.exe did not start: " << ::GetLastError();
    }
    if (outRead != nullptr) ::CloseHandle(outRead);
    if (errRead != nullptr) ::CloseHandle(errRead);
    return run;
}

// The lines of a text (CR LF or LF).
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A text member of a JSON object; "(none)" when it is no text, not there, or
// there is no object.
std::string TextOf(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "(none)";
}

bool FlagOf(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

json ParsedJson(const ProgramRun& run) {
    const json parsed = json::parse(run.out, nullptr, false);
    EXPECT_TRUE(parsed.is_object()) << "no JSON object: " << run.out;
    return parsed.is_object() ? parsed : json::object();
}

// A console of this test's own for the object's life, with a screen buffer
// wide enough for a long line, which a program started with it as its
// standard output writes to. The test's own output keeps its place.
class TestConsole {
public:
    static constexpr SHORT kWidth = 400;
    static constexpr SHORT kHeight = 60;

    TestConsole() {
        ::FreeConsole();
        if (!::AllocConsole()) return;
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        screen_ = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              &inheritable, CONSOLE_TEXTMODE_BUFFER, nullptr);
        if (screen_ == INVALID_HANDLE_VALUE) screen_ = nullptr;
        if (screen_ != nullptr && !::SetConsoleScreenBufferSize(screen_, COORD{kWidth, kHeight})) {
            ::CloseHandle(screen_);
            screen_ = nullptr;
        }
    }
    ~TestConsole() {
        if (screen_ != nullptr) ::CloseHandle(screen_);
        ::FreeConsole();
        for (const auto& [which, handle] : saved_) ::SetStdHandle(which, handle);
    }
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;

    HANDLE Screen() const { return screen_; }

    // The screen's rows from the top, each without its trailing blanks, up
    // to the last one that holds anything.
    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> rows;
        for (SHORT y = 0; y < kHeight; ++y) {
            std::wstring row(kWidth, L' ');
            DWORD read = 0;
            ::ReadConsoleOutputCharacterW(screen_, row.data(), kWidth, COORD{0, y}, &read);
            row.resize(read);
            while (!row.empty() && (row.back() == L' ' || row.back() == L'\0')) row.pop_back();
            rows.push_back(row);
        }
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        return rows;
    }

private:
    std::vector<std::pair<DWORD, HANDLE>> saved_{{STD_INPUT_HANDLE, ::GetStdHandle(STD_INPUT_HANDLE)},
                                                 {STD_OUTPUT_HANDLE, ::GetStdHandle(STD_OUTPUT_HANDLE)},
                                                 {STD_ERROR_HANDLE, ::GetStdHandle(STD_ERROR_HANDLE)}};
    HANDLE screen_ = nullptr;
};

// Folder names outside every ANSI code page but one, or outside all of them
// (the emoji needs a surrogate pair in UTF-16).
const wchar_t* const kFolderNames[] = {
    L"caf\u00E9",                                        // café
    L"\u041F\u0440\u043E\u0444\u0438\u043B\u044C",       // Профиль
    L"\u914D\u7F6E\u6587\u4EF6",                         // 配置文件
    L"\U0001F600 smile",                                 // 😀 smile
};

// The folder's name on the command line arrives whole: optimize writes
// user.js in that very folder, and both the JSON and the text name it as it
// is, in UTF-8 bytes on a pipe.
TEST(CliProgramTest, ProfileFoldersInAnyLanguageAreFoundAndPrintedRight) {
    for (const wchar_t* name : kFolderNames) {
        AppdataTree tree;
        const path folder = tree.Root() / name;
        ASSERT_TRUE(test::fs::create_directory(folder));
        const std::string folderText = Utf8Of(folder.wstring());
        SCOPED_TRACE(folderText);

        const ProgramRun optimize = RunZephrix({L"optimize", L"--json", L"--profile", folder.wstring()});
        EXPECT_EQ(optimize.status, 0u) << optimize.out << optimize.err;
        const json result = ParsedJson(optimize);
        EXPECT_EQ(TextOf(result, "profile"), folderText);
        EXPECT_EQ(TextOf(result, "preferenceFile"), folderText + "\\user.js");
        EXPECT_TRUE(FlagOf(result, "changed"));
        EXPECT_EQ(ReadAt(folder.wstring() + L"\\user.js"), test::ReadBytes(test::DataFile("expected/fast_design_time.js")));
        EXPECT_TRUE(NamesIn(tree.Root().wstring()) == std::vector<std::wstring>{name}) << "no other folder was made";

        const ProgramRun status = RunZephrix({L"status", L"--profile", folder.wstring()});
        EXPECT_EQ(status.status, 0u) << status.err;
        EXPECT_EQ(status.err, "");
        const std::vector<std::string> lines = LinesOf(status.out);
        ASSERT_GE(lines.size(), 3u) << status.out;
        EXPECT_EQ(lines[0], "Profile folder:   " + folderText + " (given with --profile)");
        EXPECT_EQ(lines[1], "Preference file:  " + folderText + "\\user.js (found)");
        // The first Optimize kept the original state, no user.js, as an empty user.def.
        EXPECT_EQ(lines[2], "Backup file:      " + folderText + "\\user.def (found; it holds an empty user.js)");
    }
}

// On a console the same lines show letter for letter, whatever the
// console's code page.
TEST(CliProgramTest, AConsoleShowsTheFolderNamesAsTheyAre) {
    TestConsole console;
    if (console.Screen() == nullptr) GTEST_SKIP() << "no console for this process";
    for (const wchar_t* name : kFolderNames) {
        AppdataTree tree;
        const path folder = tree.Root() / name;
        ASSERT_TRUE(test::fs::create_directory(folder));
        SCOPED_TRACE(Utf8Of(folder.wstring()));
        DWORD written = 0;
        ASSERT_TRUE(::FillConsoleOutputCharacterW(console.Screen(), L' ', TestConsole::kWidth * TestConsole::kHeight,
                                                  COORD{0, 0}, &written));
        ASSERT_TRUE(::SetConsoleCursorPosition(console.Screen(), COORD{0, 0}));

        const ProgramRun status = RunZephrix({L"status", L"--profile", folder.wstring()}, {}, console.Screen());
        EXPECT_EQ(status.status, 0u);
        const std::vector<std::wstring> rows = console.Rows();
        ASSERT_GE(rows.size(), 3u);
        EXPECT_TRUE(rows[0] == L"Profile folder:   " + folder.wstring() + L" (given with --profile)") << Utf8Of(rows[0]);
        EXPECT_TRUE(rows[2] == L"Backup file:      " + folder.wstring() + L"\\user.def (missing)") << Utf8Of(rows[2]);
    }
}

// The stream buffer of the console: text flushed a byte at a time, so that
// every UTF-8 sequence is cut, shows whole; bytes that are no UTF-8 show as
// U+FFFD and do not swallow the letters after them.
TEST(CliProgramTest, TheConsoleBufferJoinsSequencesCutByAFlush) {
    TestConsole console;
    if (console.Screen() == nullptr) GTEST_SKIP() << "no console for this process";
    struct Case {
        const char* bytes;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"caf\xC3\xA9 \xD0\x9F \xE4\xB8\xAD \xF0\x9F\x98\x80!", L"caf\u00E9 \u041F \u4E2D \U0001F600!"},
        {"a\xFF" "b\xC3" "c", L"a\uFFFDb\uFFFDc"},
    };
    SHORT row = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(::SetConsoleCursorPosition(console.Screen(), COORD{0, row}));
        {
            platform::ConsoleOutput buffer(console.Screen());
            std::ostream stream(&buffer);
            for (const char* byte = c.bytes; *byte != '\0'; ++byte) stream << *byte << std::flush;
            EXPECT_TRUE(stream.good());
        }
        EXPECT_TRUE(console.Rows().at(static_cast<std::size_t>(row)) == c.shown)
            << Utf8Of(console.Rows().at(static_cast<std::size_t>(row)));
        ++row;
    }
    const HANDLE null = OpenNullDevice();
    EXPECT_FALSE(platform::IsConsole(null)) << "NUL is no console";
    ::CloseHandle(null);
    EXPECT_TRUE(platform::IsConsole(console.Screen()));
}

// A folder `length` characters long under `root`, made of pieces of at most
// 100 characters; made through the long-path form, which the system needs
// for it.
path MakeLongFolder(const path& root, std::size_t length) {
    std::wstring folder = root.wstring();
    while (folder.size() < length) {
        const std::size_t left = length - folder.size() - 1;
        // No last piece of fewer than two characters: it would be ".".
        const std::size_t piece = left > 100 ? (left - 100 < 2 ? 90 : 100) : left;
        folder += L"\\" + std::wstring(piece, static_cast<wchar_t>(L'a' + folder.size() % 26));
        if (!::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) {
            ADD_FAILURE() << "could not make a folder " << folder.size() << " characters long";
            break;
        }
    }
    return folder;
}

// The path as a test reads it, whatever its length.
std::wstring LongForm(const path& file) { return L"\\\\?\\" + file.wstring(); }

// A profile folder 300 characters long, named as it is, relative to the
// working folder, and with "/" and ".." in it: optimize, backup and restore
// work in it, and status finds its files.
TEST(CliProgramTest, AProfileFolderThreeHundredCharactersLongWorks) {
    AppdataTree tree;
    const path folder = MakeLongFolder(tree.Root(), 300);
    ASSERT_EQ(folder.wstring().size(), 300u);
    const std::wstring root = tree.Root().wstring();
    std::wstring slashed = folder.wstring();
    for (wchar_t& c : slashed) c = c == L'\\' ? L'/' : c;
    slashed.insert(root.size(), L"/x/..");
    struct Way {
        const char* name;
        std::wstring profile;
        std::wstring workingFolder;
    };
    const Way ways[] = {
        {"absolute", folder.wstring(), {}},
        {"relative", folder.wstring().substr(root.size() + 1), root},
        {"with / and ..", slashed, {}},
    };
    const std::wstring userJs = LongForm(folder / "user.js");
    const std::wstring userDef = LongForm(folder / "user.def");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ::DeleteFileW(userJs.c_str());
        ::DeleteFileW(userDef.c_str());
        ::DeleteFileW(LongForm(folder / "prefs.def").c_str());
        const auto run = [&](std::vector<std::wstring> arguments) {
            arguments.insert(arguments.end(), {L"--profile", way.profile});
            return RunZephrix(arguments, way.workingFolder);
        };
        const ProgramRun optimize = run({L"optimize", L"--mode", L"medium"});
        ASSERT_EQ(optimize.status, 0u) << optimize.err;
        const std::string medium = ReadAt(userJs);
        EXPECT_NE(medium.find("didezuv.zephrix.speedmode\", 1)"), std::string::npos) << medium;

        const ProgramRun backup = run({L"backup", L"--yes"});
        ASSERT_EQ(backup.status, 0u) << backup.err;
        EXPECT_EQ(ReadAt(userDef), medium);

        ASSERT_EQ(run({L"optimize", L"--mode", L"slow"}).status, 0u);
        EXPECT_NE(ReadAt(userJs), medium);
        const ProgramRun restore = run({L"restore"});
        ASSERT_EQ(restore.status, 0u) << restore.err;
        EXPECT_EQ(ReadAt(userJs), medium);

        const ProgramRun status = run({L"status", L"--json"});
        ASSERT_EQ(status.status, 0u) << status.err;
        const json result = ParsedJson(status);
        EXPECT_EQ(TextOf(result, "preferenceFileState"), "found");
        EXPECT_TRUE(FlagOf(result, "backupFileFound"));
        // And the record of the user's own prefs.js lines the first Optimize made.
        EXPECT_TRUE(NamesIn(LongForm(folder)) == (std::vector<std::wstring>{L"prefs.def", L"user.def", L"user.js"}));
    }
}

// An "appdata" folder so deep that profiles.ini's path is over the limit
// too: the profile it names is found and written.
TEST(CliProgramTest, AProfilesIniDeeperThanTheLimitIsRead) {
    AppdataTree tree;
    const path appdata = MakeLongFolder(tree.Root(), 280);
    const path didezuv = appdata / "Mozilla" / "Didezuv";
    const path profile = didezuv / "Profiles" / "abcd1234.default";
    for (const path& folder : {appdata / "Mozilla", didezuv, didezuv / "Profiles", profile}) {
        ASSERT_TRUE(::CreateDirectoryW(LongForm(folder).c_str(), nullptr));
    }
    WriteAt(LongForm(didezuv / "profiles.ini"),
                     "[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\nIsRelative=1\r\n"
                     "Path=Profiles/abcd1234.default\r\nDefault=1\r\n");
    test::SetEnvironment("APPDATA", Utf8Of(appdata.wstring()));

    const ProgramRun optimize = RunZephrix({L"optimize", L"--json"});
    EXPECT_EQ(optimize.status, 0u) << optimize.out << optimize.err;
    const json result = ParsedJson(optimize);
    EXPECT_EQ(TextOf(result, "profile"), Utf8Of(profile.wstring()));
    EXPECT_EQ(ReadAt(LongForm(profile / "user.js")),
              test::ReadBytes(test::DataFile("expected/fast_design_time.js")));
}

// A user.def with the read-only, hidden or system attribute is a backup like
// any other: status finds it, backup asks before it writes over it (and,
// without a terminal to ask on, keeps it and fails), restore puts it back,
// and a backup over it that was allowed keeps its attribute.
TEST(CliProgramTest, AUserDefWithAnyAttributeIsTheBackup) {
    const struct {
        const char* name;
        DWORD attribute;
    } attributes[] = {
        {"read-only", FILE_ATTRIBUTE_READONLY},
        {"hidden", FILE_ATTRIBUTE_HIDDEN},
        {"system", FILE_ATTRIBUTE_SYSTEM},
    };
    for (const auto& [name, attribute] : attributes) {
        SCOPED_TRACE(name);
        AppdataTree tree;
        const path folder = tree.Root() / "profile";
        const path userJs = folder / "user.js";
        const path userDef = folder / "user.def";
        // user.js is the program's own: a restore keeps no copy of it.
        test::WriteBytes(userJs, "user_pref(\"didezuv.zephrix.speedmode\", 0);\r\n");
        test::WriteBytes(userDef, "user_pref(\"browser.startup.homepage\", \"about:home\");\r\n");
        ASSERT_TRUE(::SetFileAttributesW(userDef.c_str(), attribute));
        const auto run = [&](std::vector<std::wstring> arguments) {
            arguments.insert(arguments.end(), {L"--profile", folder.wstring()});
            return RunZephrix(arguments);
        };
        const auto attributeKept = [&] { return (::GetFileAttributesW(userDef.c_str()) & attribute) != 0; };

        const ProgramRun status = run({L"status"});
        EXPECT_NE(status.out.find("\\user.def (found; it holds your own user.js (not written by this program))"),
                  std::string::npos)
            << status.out;
        EXPECT_TRUE(FlagOf(ParsedJson(run({L"status", L"--json"})), "backupFileFound"));

        const ProgramRun declined = run({L"backup", L"--json"});
        EXPECT_EQ(declined.status, 1u);
        EXPECT_EQ(TextOf(ParsedJson(declined).value("error", json()), "what"), "declined") << declined.out;
        EXPECT_EQ(test::ReadBytes(userDef), "user_pref(\"browser.startup.homepage\", \"about:home\");\r\n");
        EXPECT_TRUE(attributeKept());

        const ProgramRun restore = run({L"restore"});
        EXPECT_EQ(restore.status, 0u) << restore.err;
        EXPECT_EQ(test::ReadBytes(userJs), "user_pref(\"browser.startup.homepage\", \"about:home\");\r\n");
        EXPECT_EQ(::GetFileAttributesW(userJs.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                          FILE_ATTRIBUTE_SYSTEM), 0u);
        EXPECT_TRUE(attributeKept());

        test::WriteBytes(userJs, "user_pref(\"browser.startup.homepage\", \"about:newtab\");\r\n");
        const ProgramRun overwrite = run({L"backup", L"--yes"});
        EXPECT_EQ(overwrite.status, 0u) << overwrite.err;
        EXPECT_EQ(test::ReadBytes(userDef), "user_pref(\"browser.startup.homepage\", \"about:newtab\");\r\n");
        EXPECT_TRUE(attributeKept());
        EXPECT_EQ(test::ListFolder(folder), (std::vector<std::string>{"user.def", "user.js"}));
        ::SetFileAttributesW(userDef.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

}  // namespace
}  // namespace zephrix
