// The Win32 platform layer where Windows differs from POSIX systems: file
// attributes and the look-up masks, the replace over a protected file, wide
// paths.

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "optimizer/backup_restore.h"
#include "optimizer/preference_writer.h"
#include "optimizer/profile_locator.h"
#include "optimizer/saved_state_reader.h"
#include "optimizer/tweak_selection.h"
#include "platform/platform.h"
#include "platform/wide_text.h"
#include "test_support.h"

namespace zephrix {
namespace {

using test::AppdataTree;
using test::fs::path;

constexpr DWORD kReadOnly = FILE_ATTRIBUTE_READONLY;
constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN;
constexpr DWORD kSystem = FILE_ATTRIBUTE_SYSTEM;

DWORD AttributesOf(const path& file) { return ::GetFileAttributesW(file.c_str()); }

// Whether the entry itself (not what it points to) is a reparse point.
bool IsReparsePoint(const path& entry) {
    const HANDLE file = ::CreateFileW(entry.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool reparse = ::GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    ::CloseHandle(file);
    return reparse;
}

// Which entries each mask finds: hidden and system ones need their bit in
// the mask, folders need 16; read-only and archive files are always found.
TEST(LookUpEntryTest, TheMaskDecidesWhatIsFound) {
    struct Entry {
        const char* name;
        DWORD attributes;  // 0: a folder
    };
    const Entry entries[] = {
        {"normal.txt", FILE_ATTRIBUTE_NORMAL},
        {"readonly.txt", kReadOnly},
        {"archive.txt", FILE_ATTRIBUTE_ARCHIVE},
        {"hidden.txt", kHidden},
        {"system.txt", kSystem},
        {"hidden-system.txt", kHidden | kSystem},
        {"folder", 0},
    };
    struct Expectation {
        unsigned mask;
        const char* found;  // the names found, in the order of `entries`
    };
    const Expectation expectations[] = {
        {platform::kNormal, "normal.txt readonly.txt archive.txt"},
        {platform::kHidden, "normal.txt readonly.txt archive.txt hidden.txt"},
        {platform::kSystem, "normal.txt readonly.txt archive.txt system.txt"},
        {platform::kReadOnly | platform::kHidden | platform::kSystem,
         "normal.txt readonly.txt archive.txt hidden.txt system.txt hidden-system.txt"},
        {platform::kDirectory, "normal.txt readonly.txt archive.txt folder"},
    };

    AppdataTree tree;
    for (const Entry& entry : entries) {
        const path where = tree.Root() / entry.name;
        if (entry.attributes == 0) {
            test::fs::create_directory(where);
        } else {
            test::WriteBytes(where, "x");
            ASSERT_TRUE(::SetFileAttributesW(where.c_str(), entry.attributes));
        }
    }
    for (const Expectation& expectation : expectations) {
        std::string found;
        for (const Entry& entry : entries) {
            const std::string name = platform::LookUpEntry((tree.Root() / entry.name).string(), expectation.mask);
            if (name.empty()) continue;
            EXPECT_EQ(name, entry.name);
            found += (found.empty() ? "" : " ") + name;
        }
        EXPECT_EQ(found, expectation.found) << "mask " << expectation.mask;
    }
    EXPECT_EQ(platform::LookUpEntry((tree.Root() / "missing.txt").string(), 23), "");
    for (const Entry& entry : entries) ::SetFileAttributesW((tree.Root() / entry.name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SetAttributesTest, SetsAndClearsTheSystemAttributes) {
    AppdataTree tree;
    const path file = tree.Root() / "file.txt";
    test::WriteBytes(file, "x");
    ASSERT_TRUE(platform::SetAttributes(file.string(), 39, nullptr));
    EXPECT_EQ(AttributesOf(file) & 0x27, kReadOnly | kHidden | kSystem | FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(platform::SetAttributes(file.string(), platform::kNormal, nullptr));
    // (Wine reports every file on a Unix file system as archived.)
    EXPECT_EQ(AttributesOf(file) & 0x07, 0u);
    Failure reason;
    EXPECT_FALSE(platform::SetAttributes((tree.Root() / "missing.txt").string(), 0, &reason));
    EXPECT_EQ(reason.kind, FailureKind::kMissing);
}

// Windows refuses to replace a read-only file; hidden and system ones are
// cleared too, whatever the file system at hand allows.
TEST(ReplaceFileTest, AProtectedTargetIsReplacedAndNothingIsLeftBehind) {
    for (const DWORD protection : {kReadOnly, kHidden, kSystem, kReadOnly | kHidden | kSystem}) {
        AppdataTree tree;
        const path target = tree.Root() / "user.js";
        test::WriteBytes(target, "old");
        ASSERT_TRUE(::SetFileAttributesW(target.c_str(), protection));
        Failure reason;
        EXPECT_TRUE(platform::ReplaceFileWithBytes(target.string(), "new bytes", &reason)) << protection << reason.Describe();
        EXPECT_EQ(test::ReadBytes(target), "new bytes");
        EXPECT_EQ(AttributesOf(target) & (kReadOnly | kHidden | kSystem), 0u) << protection;
        EXPECT_EQ(test::ListFolder(tree.Root()), std::vector<std::string>{"user.js"});
    }
}

// A user.js that is a symbolic link to a file of the same owner is written
// through to that file, and the link stays; a link to no file is refused and
// nothing is made.
TEST(ReplaceFileTest, ALinkIsWrittenThroughOrRefused) {
    AppdataTree tree;
    const path dotfiles = tree.Root() / "dotfiles";
    test::fs::create_directories(dotfiles);
    test::WriteBytes(dotfiles / "user.js", "old");
    const path link = tree.Root() / "user.js";
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (!::CreateSymbolicLinkW(link.c_str(), (dotfiles / "user.js").c_str(), kUnprivileged)) {
        GTEST_SKIP() << "this system lets this user make no symbolic link";
    }
    if (!IsReparsePoint(link)) GTEST_SKIP() << "this system shows a symbolic link as no reparse point";
    Failure reason;
    ASSERT_TRUE(platform::ReplaceFileWithBytes(link.string(), "new bytes", &reason)) << reason.Describe();
    EXPECT_TRUE(IsReparsePoint(link)) << "the link stays";
    EXPECT_EQ(test::ReadBytes(dotfiles / "user.js"), "new bytes");
    EXPECT_EQ(test::ListFolder(dotfiles), std::vector<std::string>{"user.js"});

    const path dangling = tree.Root() / "user.def";
    ASSERT_TRUE(::CreateSymbolicLinkW(dangling.c_str(), (dotfiles / "gone.js").c_str(), kUnprivileged));
    EXPECT_FALSE(platform::ReplaceFileWithBytes(dangling.string(), "new bytes", &reason));
    EXPECT_EQ(reason.kind, FailureKind::kLinkRefused) << reason.Describe();
    EXPECT_NE(reason.reason.find("does not exist"), std::string::npos) << reason.Describe();
    EXPECT_EQ(test::ListFolder(dotfiles), std::vector<std::string>{"user.js"});
}

// Every failing step of a replace over a read-only, hidden file leaves its
// bytes, its attributes and no temporary file; success is the whole new file.
TEST(ReplaceFileTest, EveryFailingStepKeepsTheBytesAndTheAttributes) {
    AppdataTree tree;
    const path target = tree.Root() / "user.js";
    const auto reset = [&] {
        ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        test::WriteBytes(target, "old");
        ASSERT_TRUE(::SetFileAttributesW(target.c_str(), kReadOnly | kHidden));
    };
    const auto replace = [&] {
        Failure reason;
        const bool replaced = platform::ReplaceFileWithBytes(target.string(), "new", &reason);
        return std::pair{replaced, reason};
    };
    const long calls = test::FailEachCallInTurn<std::pair<bool, Failure>>(
        reset, replace, [&](long n, const std::pair<bool, Failure>& result) {
            const auto& [replaced, reason] = result;
            if (replaced) {
                EXPECT_EQ(test::ReadBytes(target), "new") << "call " << n;
            } else {
                EXPECT_NE(reason.reason.find("injected"), std::string::npos) << "call " << n << ": " << reason.Describe();
                EXPECT_EQ(test::ReadBytes(target), "old") << "call " << n;
                EXPECT_EQ(AttributesOf(target) & (kReadOnly | kHidden), kReadOnly | kHidden) << "call " << n;
            }
            EXPECT_EQ(test::ListFolder(tree.Root()), std::vector<std::string>{"user.js"}) << "call " << n;
        });
    EXPECT_GT(calls, 2);
    // The run with nothing failing replaced it, whole.
    reset();
    ASSERT_TRUE(replace().first);
    EXPECT_EQ(test::ReadBytes(target), "new");
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The file's access control list as text, or empty when there is none.
std::wstring AccessListOf(const path& file) {
    DWORD size = 0;
    ::GetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> descriptor(size);
    if (!::GetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size)) return {};
    wchar_t* text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text, nullptr)) {
        return {};
    }
    std::wstring result = text;
    ::LocalFree(text);
    return result;
}

bool SetAccessList(const path& file, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
        return false;
    }
    const bool set = ::SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    ::LocalFree(descriptor);
    return set;
}

// A replaced file keeps who may use it: its access control list stays, so a
// private file stays private (a plain move over it would give it the
// folder's), and the backup of a file gets that file's list.
TEST(ReplaceFileTest, AReplacedFileKeepsItsAccessControlList) {
    AppdataTree tree;
    const path target = tree.Root() / "user.js";
    test::WriteBytes(target, "old");
    const wchar_t* kOwnList = L"D:P(A;;FA;;;WD)(A;;FA;;;SY)";
    if (!SetAccessList(target, kOwnList) || AccessListOf(target).empty()) {
        GTEST_SKIP() << "this file system keeps no access control lists";
    }
    const std::wstring before = AccessListOf(target);
    Failure reason;
    ASSERT_TRUE(platform::ReplaceFileWithBytes(target.string(), "new", &reason)) << reason.Describe();
    EXPECT_EQ(test::ReadBytes(target), "new");
    EXPECT_TRUE(AccessListOf(target) == before) << "the access control list changed";
    EXPECT_EQ(test::ListFolder(tree.Root()), std::vector<std::string>{"user.js"});

    const path backup = tree.Root() / "user.def";
    test::WriteBytes(backup, "older backup");
    ASSERT_EQ(BackupPreferenceFile(target.string(), [](const Message&) { return MessageAnswer::Yes; }),
              BackupResult::Copied);
    EXPECT_EQ(test::ReadBytes(backup), "new");
    EXPECT_TRUE(AccessListOf(backup) == before) << "the backup did not get the list of user.js";
}

// Temporary files of writes that were ended on the way go at the next write
// in that folder once they are an hour old; nothing else does.
TEST(ReplaceFileTest, StaleTemporaryFilesOfOurOwnAreRemoved) {
    AppdataTree tree;
    const auto make = [&](const char* name, unsigned long long ageInMinutes) {
        const path file = tree.Root() / name;
        test::WriteBytes(file, "partial");
        FILETIME now{};
        ::GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER time{};
        time.LowPart = now.dwLowDateTime;
        time.HighPart = now.dwHighDateTime;
        time.QuadPart -= ageInMinutes * 60 * 10000000ull;
        FILETIME written{time.LowPart, time.HighPart};
        const HANDLE handle = ::CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(::SetFileTime(handle, nullptr, nullptr, &written));
        ::CloseHandle(handle);
    };
    make(".zx1a2b", 61);
    make(".user.js.0123abcd.tmp", 120);
    make(".zx9f9f", 30);
    make(".zxwxyz", 120);
    make("notes.txt", 120);
    ASSERT_TRUE(platform::ReplaceFileWithBytes((tree.Root() / "user.js").string(), "new", nullptr));
    EXPECT_EQ(test::ListFolder(tree.Root()), (std::vector<std::string>{".zx9f9f", ".zxwxyz", "notes.txt", "user.js"}));
}

// A backup bigger than the readers' limit is copied in pieces, whole.
TEST(ReplaceFileTest, ABackupBiggerThanTheReadLimitIsCopied) {
    AppdataTree tree;
    const path userJs = tree.Root() / "user.js";
    const std::string tail = "user_pref(\"last\", 1);";
    {
        test::WriteBytes(userJs, "");
        const HANDLE file = ::CreateFileW(userJs.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(platform::kReadWholeFileLimit);
        ASSERT_TRUE(::SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file, tail.data(), static_cast<DWORD>(tail.size()), &written, nullptr));
        ::CloseHandle(file);
    }
    Failure failure;
    ASSERT_EQ(BackupPreferenceFile(userJs.string(), nullptr, &failure), BackupResult::Copied) << failure.Describe();
    const path userDef = tree.Root() / "user.def";
    EXPECT_EQ(test::fs::file_size(userDef), platform::kReadWholeFileLimit + tail.size());
    std::ifstream copy(userDef, std::ios::binary);
    copy.seekg(static_cast<std::streamoff>(platform::kReadWholeFileLimit));
    std::string last(tail.size(), '\0');
    copy.read(last.data(), static_cast<std::streamsize>(last.size()));
    EXPECT_EQ(last, tail);
    copy.close();
    test::fs::remove(userDef);
    test::fs::remove(userJs);
}

// A sparse file over the copy limit is refused, not written out byte by byte
// (which could fill the disk); the old backup keeps its bytes.
TEST(ReplaceFileTest, ACopyOverTheLimitIsRefused) {
    AppdataTree tree;
    const path userJs = tree.Root() / "user.js";
    const path userDef = tree.Root() / "user.def";
    test::WriteBytes(userDef, "old backup");
    {
        test::WriteBytes(userJs, "");
        const HANDLE file = ::CreateFileW(userJs.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(platform::kCopyLimitWithoutHoles + 1);
        ASSERT_TRUE(::SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(::SetEndOfFile(file));
        ::CloseHandle(file);
    }
    Failure reason;
    EXPECT_FALSE(platform::ReplaceFileWithCopy(userJs.string(), userDef.string(), &reason));
    EXPECT_EQ(reason.kind, FailureKind::kTooLarge);
    EXPECT_EQ(reason.reason, "File too large");
    EXPECT_EQ(test::ReadBytes(userDef), "old backup");
    test::fs::remove(userJs);
    EXPECT_EQ(test::ListFolder(tree.Root()), (std::vector<std::string>{"user.def"}));
}

// A path the system takes for a file it takes for the temporary file too: a
// file whose path is one short of MAX_PATH, in a folder as long as
// CreateDirectoryW allows.
TEST(ReplaceFileTest, APathAtTheClassicLimitCanBeWritten) {
    AppdataTree tree;
    std::wstring folder = tree.Root().wstring();
    const std::size_t folderLength = MAX_PATH - 12 - 1;
    ASSERT_LT(folder.size() + 3, folderLength);
    folder += L"\\" + std::wstring(folderLength - folder.size() - 1, L'd');
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring name(MAX_PATH - 1 - folderLength - 1, L'u');
    const path file = path(folder) / name;
    ASSERT_EQ(file.wstring().size(), static_cast<std::size_t>(MAX_PATH - 1));
    Failure reason;
    EXPECT_TRUE(platform::ReplaceFileWithBytes(file.string(), "new", &reason)) << reason.Describe();
    EXPECT_EQ(test::ListFolder(folder), std::vector<std::string>{std::string(name.size(), 'u')});
}

// The one conversion of a path for the wide calls: a short path goes as the
// program has it, which the system then parses; a long one is made absolute
// and canonical and takes the long-path prefix, since with it the system
// parses nothing.
TEST(SystemPathTest, OnlyALongPathTakesTheLongForm) {
    const std::wstring a(100, L'a');
    const std::wstring b(100, L'b');
    const std::wstring c(100, L'c');
    const std::wstring deep = L"C:\\" + a + L"\\" + b + L"\\" + c + L"\\user.js";
    ASSERT_GE(deep.size(), static_cast<std::size_t>(MAX_PATH));
    wchar_t current[MAX_PATH] = {};
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, current);
    ASSERT_GT(length, 0u);
    std::wstring here(current, length);
    if (here.back() == L'\\') here.pop_back();
    std::wstring detours = L"C:\\short";
    for (int i = 0; i < 60; ++i) detours += L"\\x\\..";
    struct Case {
        const char* name;
        std::wstring given;
        std::wstring expected;
    };
    const Case cases[] = {
        {"short, absolute", L"C:\\Users\\x\\user.js", L"C:\\Users\\x\\user.js"},
        {"short, with / and ..", L"C:/Users/x/../y/user.js", L"C:/Users/x/../y/user.js"},
        {"short, relative", L"user.js", L"user.js"},
        {"short, on a server", L"\\\\server\\share\\user.js", L"\\\\server\\share\\user.js"},
        {"a device", L"NUL", L"NUL"},
        {"a device path", L"\\\\.\\pipe\\" + a + b + c, L"\\\\.\\pipe\\" + a + b + c},
        {"the long form already", L"\\\\?\\" + deep, L"\\\\?\\" + deep},
        {"long, absolute", deep, L"\\\\?\\" + deep},
        {"long, with / and ..", L"C:/" + a + L"/x/../" + b + L"/./" + c + L"/user.js", L"\\\\?\\" + deep},
        {"long, on a server", L"\\\\server\\share\\" + a + L"\\" + b + L"\\" + c,
         L"\\\\?\\UNC\\server\\share\\" + a + L"\\" + b + L"\\" + c},
        {"long, on a server with /", L"//server/share/" + a + L"/" + b + L"/" + c,
         L"\\\\?\\UNC\\server\\share\\" + a + L"\\" + b + L"\\" + c},
        {"long, relative", a + L"\\" + b + L"\\" + c, L"\\\\?\\" + here + L"\\" + a + L"\\" + b + L"\\" + c},
        {"long, short once canonical", detours + L"\\user.js", L"C:\\short\\user.js"},
    };
    for (const Case& one : cases) {
        EXPECT_TRUE(platform::SystemPath(one.given) == one.expected)
            << one.name << ": " << platform::Utf8(platform::SystemPath(one.given));
    }
    // The UTF-8 form of the program is converted on the way.
    const std::wstring named = L"C:\\caf\u00E9 \U0001F600\\" + a + L"\\" + b + L"\\" + c;
    EXPECT_TRUE(platform::SystemPath(platform::Utf8(named)) == L"\\\\?\\" + named);
}

// What each of the three files keeps of its read-only, hidden and system
// attributes when the program writes it: user.js none (a preference file it
// replaces gets normal attributes, at optimize and at restore alike);
// user.def its own (a backup over it keeps them, a new one takes none from
// user.js); prefs.js all of them (only lines of ours leave it).
TEST(FileAttributesTest, EachFileKeepsWhatItShould) {
    constexpr DWORD kAll = kReadOnly | kHidden | kSystem;
    const std::string block = ComposeMiscTweakBlock("true:false:true:false:false:false:65000").value_or("");
    const std::string usersOwn = "user_pref(\"browser.startup.homepage\", \"about:blank\");\n";
    for (const DWORD attribute : {kReadOnly, kHidden, kSystem}) {
        SCOPED_TRACE(attribute);
        AppdataTree tree;
        const path userJs = tree.MakeProfile();
        const path folder = userJs.parent_path();
        const path userDef = folder / "user.def";
        const path prefsJs = folder / "prefs.js";
        const auto attributesOf = [](const path& file) { return AttributesOf(file) & kAll; };
        const auto write = [](const path& file, const std::string& bytes, DWORD attributes) {
            ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            test::WriteBytes(file, bytes);
            ASSERT_TRUE(::SetFileAttributesW(file.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes));
        };

        // Optimize: Slow's content.maxtextrun leaves prefs.js.
        write(userJs, ComposeUserJs(kSlow, block), attribute);
        write(prefsJs, "user_pref(\"content.maxtextrun\", 8191);\n" + usersOwn, attribute);
        Failure failure;
        ASSERT_EQ(WritePreferenceFile(kFast, userJs.string(), block, &failure), WriteResult::kWritten)
            << failure.Describe();
        EXPECT_EQ(test::ReadBytes(userJs), ComposeUserJs(kFast, block));
        EXPECT_EQ(attributesOf(userJs), 0u) << "user.js";
        EXPECT_EQ(test::ReadBytes(prefsJs), usersOwn);
        EXPECT_EQ(attributesOf(prefsJs), attribute) << "prefs.js";

        // The first backup: user.def takes nothing from user.js, which stays as it was.
        write(userJs, usersOwn, attribute);
        ASSERT_EQ(BackupPreferenceFile(userJs.string(), nullptr, &failure), BackupResult::Copied) << failure.Describe();
        EXPECT_EQ(test::ReadBytes(userDef), usersOwn);
        EXPECT_EQ(attributesOf(userDef), 0u) << "a new user.def";
        EXPECT_EQ(attributesOf(userJs), attribute) << "user.js, copied";

        // A backup over a user.def with the attribute asks, then keeps it.
        write(userJs, "user_pref(\"browser.startup.page\", 1);\n", 0);
        write(userDef, usersOwn, attribute);
        int asked = 0;
        const auto yes = [&asked](const Message&) {
            ++asked;
            return MessageAnswer::Yes;
        };
        ASSERT_EQ(BackupPreferenceFile(userJs.string(), yes, &failure), BackupResult::Copied) << failure.Describe();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(test::ReadBytes(userDef), "user_pref(\"browser.startup.page\", 1);\n");
        EXPECT_EQ(attributesOf(userDef), attribute) << "user.def, replaced";

        // Restore: user.js gets normal attributes, user.def keeps its own.
        // (user.js is the program's own, so no copy of it is kept.)
        write(userJs, ComposeUserJs(kSlow, block), attribute);
        ASSERT_TRUE(RestorePreferenceFile(userJs.string(), nullptr, &failure)) << failure.Describe();
        EXPECT_EQ(test::ReadBytes(userJs), "user_pref(\"browser.startup.page\", 1);\n");
        EXPECT_EQ(attributesOf(userJs), 0u) << "user.js, restored";
        EXPECT_EQ(attributesOf(userDef), attribute) << "user.def, restored from";
        EXPECT_EQ(test::ListFolder(folder), (std::vector<std::string>{"prefs.js", "user.def", "user.js"}));
        for (const path& file : {userJs, userDef, prefsJs}) ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(ReadWholeFileTest, FoldersAndDevicesAreRefused) {
    AppdataTree tree;
    std::string bytes;
    Failure reason;
    EXPECT_FALSE(platform::ReadWholeFile(tree.Root().string(), bytes, &reason));
    EXPECT_EQ(reason.kind, FailureKind::kNotAFile) << reason.Describe();
    reason = {};
    EXPECT_FALSE(platform::ReadWholeFile("NUL", bytes, &reason));
    EXPECT_EQ(reason.kind, FailureKind::kNotAFile);
    EXPECT_EQ(reason.reason, "Not a regular file");
}

// A user name outside the ANSI code page: the whole road from "appdata" to
// user.js and back works on wide paths.
TEST(WidePathTest, AProfileUnderANonAnsiNameIsWrittenAndReadBack) {
    AppdataTree tree;
    const path appdata = tree.Root() / L"\u0396\u03AD\u03C6\u03C5\u03C1\u03BF\u03C2-\u7528\u6237";
    const path profile = appdata / L"Mozilla" / L"Didezuv" / L"Profiles" / L"x.default";
    test::fs::create_directories(profile);
    test::WriteBytes(appdata / L"Mozilla" / L"Didezuv" / L"profiles.ini", "[Profile0]\r\nPath=Profiles/x.default\r\n");
    ASSERT_TRUE(::SetEnvironmentVariableW(L"APPDATA", appdata.c_str()));

    const std::u8string utf8 = appdata.u8string();
    EXPECT_EQ(platform::GetEnvironmentValue("appdata"), std::string(utf8.begin(), utf8.end()));
    EXPECT_TRUE(DidezuvFolderExists());
    ASSERT_TRUE(BuildMiscTweakBlock("true:false:true:false:false:false:65000"));
    ASSERT_TRUE(ApplySpeedMode(kSlow));
    const path userJs = profile / L"user.js";
    EXPECT_TRUE(test::fs::exists(userJs));
    EXPECT_EQ(ReadSpeedMode(GetPreferenceFilePath()), kSlow);
}

}  // namespace
}  // namespace zephrix
