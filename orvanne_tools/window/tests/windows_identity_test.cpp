// What Windows shows of the program's executable, read back through Windows'
// own calls: the icon in every size the icon theme has, and the details of its
// Properties (product, version, description), in French.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// Converts in two passes: the first call has no buffer and only returns the number of UTF-16 units
// needed, the second fills a string of that size. The length is passed explicitly, so no
// terminating null is counted in the result. Empty input gives size 0 and an empty string.
std::wstring wide(const std::string &utf8)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), size);
    return text;
}

const std::wstring program = wide(ORVANNE_PROGRAM);

// The icon group Explorer takes: the first one, as laid out in the resources.
#pragma pack(push, 2)
struct IconGroupEntry
{
    BYTE width, height, colours, reserved;
    WORD planes, bits_per_pixel;
    DWORD size;
    // Under the packing of 2 an entry takes 4 + 4 + 4 + 2 = 14 bytes. Default alignment would pad
    // it to 16, and every entry after the first would be read from the wrong place.
    WORD id;
};
struct IconGroup
{
    WORD reserved, type, count;
    // Declared with one element, but the resource holds count of them in a row, so count is the
    // bound for indexing.
    IconGroupEntry entries[1];
};
#pragma pack(pop)

BOOL CALLBACK first_name(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found)
{
    *reinterpret_cast<LPWSTR *>(found) = name;
    // Ends the enumeration, so the caller keeps the first name and not the last.
    return FALSE;
}

TEST(WindowsIdentity, ExecutableCarriesTheIconInEverySize)
{
    // Mapped as data: the resources can be read without running the program's code or resolving
    // its imports.
    const HMODULE image = LoadLibraryExW(program.c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr) << "cannot open " << ORVANNE_PROGRAM;
    LPWSTR name = nullptr;
    EnumResourceNamesW(image, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, first_name,
                       reinterpret_cast<LONG_PTR>(&name));
    ASSERT_NE(name, nullptr) << "no icon";
    const HRSRC resource = FindResourceW(image, name, MAKEINTRESOURCEW(14));
    ASSERT_NE(resource, nullptr);
    // Points into the mapped image: there is nothing to free, and it must not be used after
    // FreeLibrary.
    const auto *group = static_cast<const IconGroup *>(LockResource(LoadResource(image, resource)));
    ASSERT_NE(group, nullptr);
    std::set<int> sizes;
    for (WORD i = 0; i < group->count; ++i) {
        const IconGroupEntry &entry = group->entries[i];
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(entry.bits_per_pixel, 32);
        // The width is a single byte, which cannot hold 256; the icon format writes that size as
        // 0.
        sizes.insert(entry.width == 0 ? 256 : entry.width);
        // Each image of the group is there, as big as the group says.
        const HRSRC icon = FindResourceW(image, MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(SizeofResource(image, icon), entry.size);
    }
    // Set equality fails on a missing size and on an extra one; two images of the same size count
    // once.
    EXPECT_EQ(sizes, (std::set<int> {16, 24, 32, 48, 64, 128, 256}));
    FreeLibrary(image);
}

// Looks the key up in the string block for language 040C and code page 04B0, which is 1200 in
// hexadecimal: the same pair the test reads from the translation table. A missing or empty value
// comes back as "(absent)", so a comparison fails with a readable text.
std::wstring version_string(const std::vector<BYTE> &info, const wchar_t *key)
{
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040C04B0\\") + key;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0)
        return L"(absent)";
    return std::wstring(static_cast<const wchar_t *>(value));
}

TEST(WindowsIdentity, PropertiesNameTheProgramAndItsVersion)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version information in " << ORVANNE_PROGRAM;
    std::vector<BYTE> info(size);
    // VerQueryValueW returns pointers into this buffer, so info has to outlive fixed and
    // translations.
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    // Each 32-bit half packs two numbers. With MS 0x00010002 and LS 0x00030000 the result is
    // "1.2.3"; the fourth number, the low word of LS, is left out of the comparison.
    const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + '.'
                                + std::to_string(LOWORD(fixed->dwFileVersionMS)) + '.'
                                + std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(version, ORVANNE_VERSION);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

    // The one translation: French (France), in Unicode.
    struct Translation
    {
        WORD language, code_page;
    } *translations = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void **>(&translations), &length));
    // One language and code page pair takes 4 bytes; a second translation would make the length 8
    // and stop the test here.
    ASSERT_EQ(length, sizeof(Translation));
    EXPECT_EQ(translations->language, 0x040C);
    EXPECT_EQ(translations->code_page, 1200);

    EXPECT_EQ(version_string(info, L"ProductName"), wide(ORVANNE_APP_NAME));
    EXPECT_EQ(version_string(info, L"ProductVersion"), wide(ORVANNE_VERSION));
    EXPECT_EQ(version_string(info, L"FileVersion"), wide(ORVANNE_VERSION));
    EXPECT_EQ(version_string(info, L"OriginalFilename"), L"orvanne_tools.exe");
    // Accented letters survive the resource compiler.
    EXPECT_EQ(version_string(info, L"FileDescription"),
              wide(ORVANNE_APP_NAME) + wide(" – simulateur de crédit immobilier"));
}

}  // namespace
