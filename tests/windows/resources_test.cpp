// The resources of VozivurOzurora.exe as Windows reads them.

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zephrix {
namespace {

const wchar_t* const kProgram = L"" ZEPHRIX_WINDOW_PROGRAM;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading as a data file and image resource maps the executable only to read its
        // resources, without running its code or resolving its imports.
        module_ = ::LoadLibraryExW(kProgram, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        // A failed assertion here skips the test body, but TearDown still runs, which is why it
        // checks for null before freeing.
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_ != nullptr) ::FreeLibrary(module_);
    }
    HMODULE module_ = nullptr;
};

// Only integer type IDs are collected and named types are skipped; returning TRUE lets the
// enumeration go on.
BOOL CALLBACK CollectType(HMODULE, LPWSTR type, LONG_PTR data) {
    if (IS_INTRESOURCE(type)) reinterpret_cast<std::set<ULONG_PTR>*>(data)->insert(reinterpret_cast<ULONG_PTR>(type));
    return TRUE;
}

std::set<ULONG_PTR> ResourceTypes(HMODULE module) {
    std::set<ULONG_PTR> types;
    ::EnumResourceTypesW(module, CollectType, reinterpret_cast<LONG_PTR>(&types));
    return types;
}

// Windows reads a manifest beside the executable only when the executable
// carries none; the program writes its own there.
TEST_F(ResourcesTest, ThereIsNoManifestResource) {
    const std::set<ULONG_PTR> types = ResourceTypes(module_);
    EXPECT_EQ(types.count(24), 0u) << "RT_MANIFEST";
    EXPECT_EQ(types.count(16), 1u) << "RT_VERSION";
    EXPECT_EQ(types.count(14), 1u) << "RT_GROUP_ICON";
}

// The executable's own icon (the first icon group) has the gauge at 16, 32
// and 48 pixels.
TEST_F(ResourcesTest, TheIconHas16And32And48PixelImages) {
#pragma pack(push, 2)
    // The 2-byte packing keeps each entry at 14 bytes with id right after bytes, so the entries
    // can be indexed as an array straight after the 6-byte header.
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bits;
        DWORD bytes;
        WORD id;
    };
    struct GroupHeader {
        WORD reserved, type, count;
    };
#pragma pack(pop)
    const HRSRC found = ::FindResourceW(module_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    ASSERT_NE(found, nullptr);
    const auto* header = static_cast<const GroupHeader*>(::LockResource(::LoadResource(module_, found)));
    ASSERT_NE(header, nullptr);
    const auto* entries = reinterpret_cast<const GroupEntry*>(header + 1);
    std::set<int> sizes;
    // Only widths are compared, and the set merges repeats, so several colour depths at one size
    // still give {16, 32, 48}.
    for (int i = 0; i < header->count; ++i) sizes.insert(entries[i].width);
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48}));
}

std::wstring StringValue(const std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    // A missing or empty value reads as an empty string, which the CompanyName and FileDescription
    // checks rely on.
    if (!::VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return {};
    // The value points into block, so the text is copied out before block goes away.
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(VersionBlockTest, NamesTheProgramAndItsVersion) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(kProgram, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(kProgram, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG puts its first argument in the low word: MAKELONG(1, 1) is 0x00010001 and
    // MAKELONG(2, 0) is 0x00000002, so the fixed version reads 1.1.0.2.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 1)) << "1.1";
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(2, 0)) << "0.2";
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);

    // The string versions are compared as exact text, separately from the fixed numbers above.
    EXPECT_EQ(StringValue(block, L"FileVersion"), L"1.01.0002");
    EXPECT_EQ(StringValue(block, L"ProductVersion"), L"1.01.0002");
    EXPECT_EQ(StringValue(block, L"ProductName"), L"Didezuv Zephrix");
    EXPECT_EQ(StringValue(block, L"InternalName"), L"VozivurOzurora");
    EXPECT_EQ(StringValue(block, L"OriginalFilename"), L"VozivurOzurora.exe");
    EXPECT_FALSE(StringValue(block, L"CompanyName").empty());
    EXPECT_FALSE(StringValue(block, L"FileDescription").empty());
}

}  // namespace
}  // namespace zephrix
