// The file writer on Windows (run under Wine): what it does to whatever stands
// at the chosen path. Each failing row checks the error, the whole message, the
// old file byte for byte and that no temporary file is left; each succeeding
// row checks the bytes at every name of the file.
//
// The full-disk rows write in ORVANNE_WINDOWS_SMALL_DRIVE, a folder on a disk too small
// for the export, which tools/windows/test.sh provides.
#include "file_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// The first call has no buffer and only measures; the second fills a string of that size. Lengths
// are passed explicitly, so no terminator is counted or stored, and an empty text gives an empty
// string.
std::wstring wide(const std::string &utf8)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

// The test's own file calls take the "\\?\" form for long paths.
std::wstring long_form(const std::wstring &path)
{
    // The prefix switches off Windows' own path normalisation, so the path must already be
    // absolute and use backslashes only. A path that has the prefix is returned unchanged, or it
    // would be added twice.
    return path.size() < MAX_PATH || path.starts_with(L"\\\\?\\") ? path : L"\\\\?\\" + path;
}

// No value means that the file could not be opened, which differs from an empty string, the
// content of an empty file.
std::optional<std::string> read_file(const std::wstring &path)
{
    const HANDLE file = CreateFileW(long_form(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    // ReadFile reports the end of the file as a success with zero bytes, hence the test on n.
    while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0)
        bytes.append(buffer, n);
    CloseHandle(file);
    return bytes;
}

// Made without the writer: the old file that the writer must keep or replace.
void make_file(const std::wstring &path, const std::string &bytes)
{
    const HANDLE file = CreateFileW(long_form(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
    ASSERT_EQ(n, bytes.size());
    CloseHandle(file);
}

// The bytes at a path, shown by size and beginning when they differ.
testing::AssertionResult holds(const std::wstring &path, const std::optional<std::string> &expected)
{
    // Comparing the optionals covers absence too: two empty ones are equal, while a missing file
    // differs from an empty one.
    const std::optional<std::string> bytes = read_file(path);
    if (bytes == expected)
        return testing::AssertionSuccess();
    const auto show = [](const std::optional<std::string> &b) {
        return b ? std::to_string(b->size()) + " bytes \"" + b->substr(0, 24) + "\"" : "no file";
    };
    return testing::AssertionFailure() << utf8(path) << " holds " << show(bytes) << ", not "
                                       << show(expected);
}

// A snapshot of the entry names, compared before and after a write to detect stray files. A folder
// that cannot be searched gives an empty set, just as an empty folder does.
std::set<std::wstring> names_in(const std::wstring &folder)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW entry {};
    const HANDLE search = FindFirstFileW(long_form(folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = entry.cFileName;
        // Both entries must be left out: remove_tree recurses into each name returned here, and
        // would otherwise walk into the same folder again or up into its parent.
        if (name != L"." && name != L"..")
            names.insert(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

// Works depth first, because RemoveDirectoryW removes only empty folders. names_in has closed its
// search before the first deletion, so the listing is complete and no search handle holds the
// folder open.
void remove_tree(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(long_form(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        for (const std::wstring &name : names_in(path))
            remove_tree(path + L"\\" + name);
        RemoveDirectoryW(long_form(path).c_str());
    } else {
        // DeleteFileW refuses a read-only file, and the read-only row leaves one behind, so the
        // attribute is cleared first.
        SetFileAttributesW(long_form(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(long_form(path).c_str());
    }
}

// A fresh folder of its own for each row, with a name beyond ASCII.
class Scratch
{
public:
    // The parent must end with a separator, since the name is appended directly. Process id and
    // counter keep rows and concurrent runs apart; remove_tree clears leftovers of an earlier
    // process with the same id. A constructor cannot use ASSERT macros, so the failure is kept in
    // error for the test to check.
    explicit Scratch(const std::wstring &parent)
    {
        static int count = 0;
        path = parent + L"orvanne écrit ✅ " + std::to_wstring(GetCurrentProcessId()) + L"-"
            + std::to_wstring(++count);
        remove_tree(path);
        if (!CreateDirectoryW(long_form(path).c_str(), nullptr))
            error = GetLastError();
    }
    ~Scratch() { remove_tree(path); }
    // The destructor deletes the folder, so a copy would remove it while the other object still
    // uses it.
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;

    std::wstring path;
    DWORD error = 0;  // why the folder could not be made
};

std::wstring temp_folder()
{
    // GetTempPathW returns the length without the terminator, and the path ends with a backslash,
    // as Scratch requires.
    wchar_t buffer[MAX_PATH + 1];
    const DWORD size = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, size);
}

// The old and new contents differ, so the bytes found at a path tell whether the write took
// effect.
const std::string OLD = "Mois;ancien\r\n1;2\r\n";
// Bigger than the small drive: 256 KiB.
const std::string BIG = std::string(256 * 1024 - 2, 'x') + "\r\n";
const std::string NEW = "Mois;Mensualit\xC3\xA9\r\n1;1449.9\r\n";

// The literal is split after \xA9 because a hex escape takes in every hex digit that follows, and
// the "c" of the next piece is one.
const std::string SHARING = "Le fichier est ouvert dans un autre programme qui en bloque "
                            "l'\xC3\xA9" "criture : fermez-le dans ce programme, puis recommencez";
const std::string DEVICE = "Nom de fichier non valide (nom r\xC3\xA9serv\xC3\xA9 par Windows "
                           "\xC3\xA0 un p\xC3\xA9riph\xC3\xA9rique)";

// What stands at the chosen path when write_file is called; the switch in the refusals test sets
// up each case.
enum class Target {
    locked_by_other_program,  // open elsewhere with share mode 0
    read_only_file,
    device_nul,
    device_con,
    device_aux_csv,
    folder,
    missing_folder,
    full_disk_old_file,
    full_disk_new_file,
    full_disk_hard_link,
};

struct Refusal
{
    const char *name;
    Target target;
    // The Windows error code, compared as an int with the one in WriteFailure.
    DWORD error;
    std::string text;  // the message after "{path}: "
};

}  // namespace

// Each row sets up its target, records the names in the folder, calls write_file once and then
// compares message, names and bytes. The scratch folder is destroyed at the end of each pass,
// including those left by continue.
TEST(file_writer_windows, refusals_keep_the_old_file)
{
    const Refusal rows[] = {
        {"file open in another program", Target::locked_by_other_program, ERROR_SHARING_VIOLATION,
         SHARING},
        {"read-only file", Target::read_only_file, ERROR_ACCESS_DENIED,
         "Permission non accord\xC3\xA9" "e (fichier en lecture seule)"},
        {"NUL", Target::device_nul, ERROR_INVALID_NAME, DEVICE},
        {"CON", Target::device_con, ERROR_INVALID_NAME, DEVICE},
        {"aux.csv", Target::device_aux_csv, ERROR_INVALID_NAME, DEVICE},
        {"folder", Target::folder, ERROR_ACCESS_DENIED, "est un dossier"},
        {"missing folder", Target::missing_folder, ERROR_PATH_NOT_FOUND,
         "Aucun fichier ou dossier de ce type"},
        {"full disk, old file", Target::full_disk_old_file, ERROR_DISK_FULL,
         "Aucun espace disponible sur le p\xC3\xA9riph\xC3\xA9rique"},
        {"full disk, new file", Target::full_disk_new_file, ERROR_DISK_FULL,
         "Aucun espace disponible sur le p\xC3\xA9riph\xC3\xA9rique"},
        {"full disk, hard link", Target::full_disk_hard_link, ERROR_DISK_FULL,
         "Aucun espace disponible sur le p\xC3\xA9riph\xC3\xA9rique"},
    };
    const char *small_drive = std::getenv("ORVANNE_WINDOWS_SMALL_DRIVE");
    for (const Refusal &row : rows) {
        SCOPED_TRACE(row.name);
        const bool on_small_drive = row.target == Target::full_disk_old_file
            || row.target == Target::full_disk_new_file
            || row.target == Target::full_disk_hard_link;
        // A missing variable fails the row instead of skipping it, so a run without the small disk
        // cannot pass as complete. The other rows still run.
        if (on_small_drive && small_drive == nullptr) {
            ADD_FAILURE() << "ORVANNE_WINDOWS_SMALL_DRIVE is not set: run the tests through "
                             "tools/windows/test.sh";
            continue;
        }
        const Scratch scratch(on_small_drive ? wide(small_drive) : temp_folder());
        ASSERT_EQ(scratch.error, 0u) << utf8(scratch.path);

        std::wstring path = scratch.path + L"\\amortissement.csv";
        // Rows without a regular file at the path reset this, which turns off the byte comparison
        // below.
        std::optional<std::string> old = OLD;  // none: no file at the path before or after
        HANDLE held = INVALID_HANDLE_VALUE;
        switch (row.target) {
        case Target::locked_by_other_program:
            make_file(path, OLD);
            // Share mode 0 makes any further open of the file fail with a sharing violation for as
            // long as this handle lives, so it stays open across the call to write_file.
            held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            break;
        case Target::read_only_file:
            make_file(path, OLD);
            ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
            break;
        case Target::device_nul:
            path = scratch.path + L"\\NUL";
            old.reset();
            break;
        case Target::device_con:
            path = scratch.path + L"\\CON";
            old.reset();
            break;
        // An extension does not free a reserved name: aux.csv must be refused just like CON.
        case Target::device_aux_csv:
            path = scratch.path + L"\\aux.csv";
            old.reset();
            break;
        case Target::folder:
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
            old.reset();
            break;
        case Target::missing_folder:
            // The parent folder itself is missing. The names check below also shows that the
            // writer did not create it.
            path = scratch.path + L"\\absent\\amortissement.csv";
            old.reset();
            break;
        case Target::full_disk_old_file:
            make_file(path, OLD);
            break;
        case Target::full_disk_new_file:
            old.reset();
            break;
        case Target::full_disk_hard_link:
            make_file(path, OLD);
            // Gives the old file a second name. A write that damaged the shared content before
            // running out of space would show under both names, so both are read afterwards.
            ASSERT_TRUE(CreateHardLinkW((scratch.path + L"\\second.csv").c_str(), path.c_str(),
                                        nullptr));
            break;
        }
        // Taken after the setup, so that the old file, the folder or the second link counts as
        // already present.
        const std::set<std::wstring> names_before = names_in(scratch.path);

        const std::string requested = utf8(path);
        // Only the small-drive rows get the oversized text; elsewhere the short one leaves the
        // target as the cause of the refusal.
        const std::optional<WriteFailure> failure
            = write_file(requested, on_small_drive ? BIG : NEW);
        // Closed before the checks: while this handle shares nothing, read_file could not open the
        // file and holds would report it as absent.
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);

        // An unexpected success has no failure to inspect, so the row ends here before the
        // optional is dereferenced.
        if (!failure) {
            ADD_FAILURE() << "written";
            continue;
        }
        EXPECT_EQ(failure->error, static_cast<int>(row.error));
        // The message must begin with the path exactly as it was passed in, not with an absolute,
        // prefixed or temporary form of it.
        EXPECT_EQ(failure->description, requested + ": " + row.text);
        EXPECT_EQ(names_in(scratch.path), names_before) << "a file was made or left behind";
        if (old) {
            EXPECT_TRUE(holds(path, old));
            if (row.target == Target::full_disk_hard_link) {
                EXPECT_TRUE(holds(scratch.path + L"\\second.csv", old));
            }
        } else if (row.target == Target::folder) {
            // A folder has no bytes to compare, so this checks that it is still a folder.
            EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
        }
    }
}

TEST(file_writer_windows, writes)
{
    struct Case
    {
        const char *name;
        bool old_file;
        bool hard_link;
        std::size_t path_length;  // at least; 0: a short path
    };
    const Case cases[] = {
        {"new file", false, false, 0},
        {"old file", true, false, 0},
        // Both names are one file: both show the new bytes.
        {"hard link", true, true, 0},
        {"path over 260 characters, new file", false, false, 300},
        {"path over 260 characters, old file", true, false, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Scratch scratch(temp_folder());
        std::wstring folder = scratch.path;
        // Builds the path one level at a time, because CreateDirectoryW creates only the last
        // folder of a path. With path_length 0 the loop does not run and the file goes directly
        // into the scratch folder.
        while (folder.size() + 20 < c.path_length) {
            folder += L"\\dossier très long de l'échéancier";
            ASSERT_TRUE(CreateDirectoryW(long_form(folder).c_str(), nullptr)) << GetLastError();
        }
        const std::wstring path = folder + L"\\amortissement.csv";
        ASSERT_GE(path.size(), c.path_length);
        if (c.old_file)
            make_file(path, OLD);
        if (c.hard_link) {
            ASSERT_TRUE(CreateHardLinkW(long_form(folder + L"\\second.csv").c_str(),
                                        long_form(path).c_str(), nullptr));
        }
        const std::set<std::wstring> names_before = names_in(folder);

        // The path goes in without the "\\?\" prefix even when it is long, so the writer has to
        // cope with the length itself.
        const std::optional<WriteFailure> failure = write_file(utf8(path), NEW);
        // The streamed description is evaluated only when the assertion fails, so an empty
        // optional is not dereferenced.
        ASSERT_FALSE(failure.has_value()) << failure->description;

        EXPECT_TRUE(holds(path, NEW));
        // The second name shows the new bytes only if the existing file was written to; putting a
        // new file in its place would leave the old bytes under second.csv.
        if (c.hard_link) {
            EXPECT_TRUE(holds(folder + L"\\second.csv", NEW));
        }
        std::set<std::wstring> names_after = names_before;
        // Adds the one name a new file may bring; when the old file was already there, the set
        // does not change.
        names_after.insert(L"amortissement.csv");
        EXPECT_EQ(names_in(folder), names_after) << "a temporary file was left behind";
    }
}
