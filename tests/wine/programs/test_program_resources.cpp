// The shipped programs' own resources, read back through the platform: the
// manifest (type 24, id 1), the version resource and the application icon.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "program_version.h"

namespace {

// Checks the resources of the built programs by opening each file as data and comparing what the
// platform's own functions return. The fixture holds one module handle per test, and the manifest
// and icon tests copy bytes out through its lookup helper. The activation context and version
// tests go by the file path instead. The last lines run each test once per program in the table.
struct Program {
    const char* path;
    const char* description;
    const char* file_name;
};

const Program kPrograms[] = {
    {KOSAVER_SAVER_PATH, "Kosaver screen saver", "kosaver.scr"},
    {KOSAVER_VANTAGE_PATH, "Vantage, the Kosaver previewer", "vantage.exe"},
};

// The test framework finds this by argument-dependent lookup, so it has to stay in the namespace
// of Program; without it a failure prints the parameter as raw bytes.
void PrintTo(const Program& program, std::ostream* out)
{
    *out << program.file_name;
}

class ProgramResources : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        // Mapped as data, the program neither runs nor has its imports resolved; the handle serves
        // resource lookups only.
        module_ = LoadLibraryExA(GetParam().path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr) << GetParam().path;
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when the handle is still null.
        if (module_)
            FreeLibrary(module_);
    }

    // The bytes of one resource, empty when it is missing.
    std::string Resource(LPCSTR type, LPCSTR name) const
    {
        // The platform takes the name before the type, the reverse of this helper's parameters.
        HRSRC found = FindResourceA(module_, name, type);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(module_, found);
        const char* bytes = static_cast<const char*>(LockResource(loaded));
        // The bytes belong to the module, so they are copied out; the explicit size keeps zero
        // bytes inside binary resources.
        return std::string(bytes, SizeofResource(module_, found));
    }

    HMODULE module_ = nullptr;
};

TEST_P(ProgramResources, ManifestAsksForCommonControls6DpiAwarenessAndWindows10)
{
    const std::string manifest = Resource(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    ASSERT_FALSE(manifest.empty()) << "no manifest (type 24, id 1)";
    // This is a plain text search, so spacing and attribute order in the manifest count: version
    // written before name would fail.
    for (const char* needed :
         {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "publicKeyToken=\"6595b64144ccf1df\"",
          ">true/pm</dpiAware>", ">PerMonitorV2, PerMonitor</dpiAwareness>",
          "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(needed), std::string::npos) << needed;
}

// The loader reads the manifest as an activation context: with it,
// comctl32 is the version 6 assembly from the side-by-side store.
TEST_P(ProgramResources, ManifestBringsCommonControls6)
{
    ACTCTXA context = {};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = GetParam().path;
    context.lpResourceName = MAKEINTRESOURCEA(1);
    HANDLE handle = CreateActCtxA(&context);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "the manifest does not parse: " << GetLastError();
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(handle, &cookie));
    // A copy loaded earlier could be the one handed back below, and the folder would then say
    // nothing about this manifest.
    ASSERT_EQ(GetModuleHandleA("comctl32.dll"), nullptr) << "comctl32 was loaded before the test";
    HMODULE controls = LoadLibraryA("comctl32.dll");
    ASSERT_NE(controls, nullptr);
    char loaded[MAX_PATH] = {};
    GetModuleFileNameA(controls, loaded, sizeof loaded);
    // The side-by-side store names the assembly's folder after it (Wine's
    // comctl32 reports 5 through DllGetVersion either way, so the folder is
    // what tells).
    std::string folder = loaded;
    // Lowercasing makes the folder comparison independent of case; the unsigned cast keeps
    // negative chars out of tolower.
    for (char& c : folder)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    // The x86 prefix ties this to a 32-bit test process; the text stops after "6.0." so that any
    // build of the assembly matches.
    EXPECT_NE(folder.find("\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::string::npos)
        << loaded;
    FreeLibrary(controls);
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(handle);
}

TEST_P(ProgramResources, VersionIsTheProjectsVersion)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(GetParam().path, &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(GetParam().path, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointer returned leads into block, which must outlive every use of it.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first. Version 2.3.4 gives 0x00020003 here and 0x00040000 below.
    const DWORD high = MAKELONG(KOSAVER_VERSION_MINOR, KOSAVER_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, KOSAVER_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    auto text = [&](const char* name) -> std::string {
        char* value = nullptr;
        UINT chars = 0;
        // The query names one language and code page block; strings stored under another block
        // come back as missing.
        std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) || !value)
            return "(missing)";
        return value;
    };
    EXPECT_EQ(text("FileDescription"), GetParam().description);
    EXPECT_EQ(text("FileVersion"), KOSAVER_VERSION_TEXT);
    EXPECT_EQ(text("ProductName"), "Kosaver");
    EXPECT_EQ(text("ProductVersion"), KOSAVER_VERSION_TEXT);
    EXPECT_EQ(text("OriginalFilename"), GetParam().file_name);
    EXPECT_EQ(text("LegalCopyright"), "Copyright (c) 2026 the Kosaver developers");
    // Here the marker is the expected result: the resource must carry no company name.
    EXPECT_EQ(text("CompanyName"), "(missing)");
}

#pragma pack(push, 2)
// Two-byte packing makes an entry 14 bytes, as stored in the resource; default alignment would pad
// it to 16 and shift every entry after the first.
struct IconDirectoryEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bit_count;
    DWORD bytes;
    WORD id;
};
// The single element stands for count entries, so indexing further relies on the size check in the
// test.
struct IconDirectory {
    WORD reserved, type, count;
    IconDirectoryEntry entries[1];
};
#pragma pack(pop)

TEST_P(ProgramResources, IconHasEverySizeAndA256PixelPng)
{
    const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(199));
    ASSERT_GE(group.size(), 6u) << "no icon 199";
    const auto* directory = reinterpret_cast<const IconDirectory*>(group.data());
    // Proves that all entries lie inside the data before the loop reads them: five entries need 6
    // + 5 * 14 = 76 bytes.
    ASSERT_EQ(group.size(), 6 + directory->count * sizeof(IconDirectoryEntry));
    std::vector<int> sizes;
    for (int i = 0; i < directory->count; ++i) {
        const IconDirectoryEntry& entry = directory->entries[i];
        // A byte cannot hold 256, so the format stores that size as 0.
        const int size = entry.width ? entry.width : 256;
        sizes.push_back(size);
        EXPECT_EQ(entry.height ? entry.height : 256, size);
        EXPECT_EQ(entry.bit_count, 32);
        const std::string image = Resource(RT_ICON, MAKEINTRESOURCEA(entry.id));
        ASSERT_EQ(image.size(), entry.bytes) << size;
        // Compares the eight-byte PNG signature; an image shorter than that simply compares
        // unequal.
        const bool is_png = image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
        EXPECT_EQ(is_png, size == 256) << size << " pixels";
        // The platform reads every image at its size.
        HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
                                              entry.bytes, TRUE, 0x00030000, size, size, 0);
        EXPECT_NE(icon, nullptr) << size << " pixels";
        ICONINFO info = {};
        if (icon && GetIconInfo(icon, &info)) {
            BITMAP bitmap = {};
            // An icon without a colour bitmap has only a mask, which is twice as high as the icon,
            // so only the width is compared.
            GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
            EXPECT_EQ(bitmap.bmWidth, size);
            // GetIconInfo creates both bitmaps for the caller, so destroying the icon does not
            // free them.
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        if (icon)
            DestroyIcon(icon);
    }
    // Order counts too: the directory must list exactly these sizes, ascending.
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
}

INSTANTIATE_TEST_SUITE_P(Shipped, ProgramResources, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             // Test names may not contain the dot of a file name, and must be
                             // unique, so another program in the table needs its own case here.
                             return std::string(info.param.file_name[0] == 'k' ? "Kosaver" : "Vantage");
                         });

} // namespace
