// Writing the user's file on Windows, with Windows' own calls on wide paths.
// The same promise as on Linux: the old file is kept whole on any failure.
// - a file with a single name: the bytes go to a temporary file beside it,
//   flushed to disk, which then replaces it (ReplaceFileW, which keeps the old
//   file's attributes and security; MoveFileExW with write-through where the
//   volume cannot). A failure leaves the old file and no temporary one.
// - a second name (hard link) or a symbolic link: written through the existing
//   file, after its new size is reserved, so that a full disk is reported
//   before the first byte is overwritten; every name then shows the new bytes.
// - no file yet: written under a temporary name, then moved to its own.
// - refused, nothing changed: a folder, a missing folder, a read-only file, a
//   file that another program holds open against writers (a spreadsheet that
//   shows it), a name Windows keeps for a device (NUL, CON, AUX, COM1...; also
//   with an extension: "aux.csv").
// Paths of any length: the writer takes the "\\?\" form of the full path where
// it reaches the 260-character limit.
#include "file_writer.h"
#include "file_writer_common.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>

#include <windows.h>

namespace {

// The failure's text in French whatever the language of Windows: the words of a
// French Linux where the failure is the same, our own for Windows' own ones.
std::string text_of(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return "Aucun fichier ou dossier de ce type";
    case ERROR_ACCESS_DENIED:
        return "Permission non accordée";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return "Le fichier est ouvert dans un autre programme qui en bloque l'écriture : "
               "fermez-le dans ce programme, puis recommencez";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "Aucun espace disponible sur le périphérique";
    case ERROR_FILENAME_EXCED_RANGE:
        return "Nom de fichier trop long";
    case ERROR_WRITE_PROTECT:
        return "Système de fichiers accessible en lecture seulement";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_NO_UNICODE_TRANSLATION:
        return "Nom de fichier non valide";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "Impossible d'allouer de la mémoire";
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_GEN_FAILURE:
        return "Erreur d'entrée/sortie";
    default:
        break;
    }
    // Any other failure: Windows' own text, in French where Windows has it.
    wchar_t *buffer = nullptr;
    DWORD length = 0;
    const std::array<DWORD, 2> languages = {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), 0};
    for (const DWORD language : languages) {
        length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                    | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, language, reinterpret_cast<wchar_t *>(&buffer), 0,
                                nullptr);
        if (length > 0)
            break;
    }
    std::string text;
    if (length > 0) {
        while (length > 0 && (std::iswspace(buffer[length - 1]) || buffer[length - 1] == L'.'))
            --length;
        const int size = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length),
                                             nullptr, 0, nullptr, nullptr);
        text.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), size,
                            nullptr, nullptr);
    }
    LocalFree(buffer);
    if (text.empty())
        text = "Erreur inconnue";
    return text + " (erreur Windows " + std::to_string(error) + ")";
}

WriteFailure failure(const std::string &path, DWORD error, std::string_view explanation = {})
{
    return write_failure(path, static_cast<int>(error), text_of(error), explanation);
}

// Owns a handle. The normal path closes it through close(), which reports the
// error that a delayed write may only show there.
class Handle
{
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE)
        : handle(handle)
    { }
    ~Handle()
    {
        if (valid())
            CloseHandle(handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    HANDLE get() const { return handle; }
    bool valid() const { return handle != INVALID_HANDLE_VALUE; }
    void reset(HANDLE other)
    {
        if (valid())
            CloseHandle(handle);
        handle = other;
    }
    // 0, or the error of the closing.
    DWORD close()
    {
        return CloseHandle(std::exchange(handle, INVALID_HANDLE_VALUE)) ? 0 : GetLastError();
    }

private:
    HANDLE handle;
};

// Deletes the temporary file unless it was moved into place. Its handle may
// still be open: the file is opened shared for deletion, and goes when closed.
class TemporaryFile
{
public:
    explicit TemporaryFile(std::wstring path)
        : path(std::move(path))
    { }
    ~TemporaryFile()
    {
        if (!path.empty())
            DeleteFileW(path.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    const std::wstring &get() const { return path; }
    void keep() { path.clear(); }

private:
    std::wstring path;
};

// UTF-8 to UTF-16; false on bytes that are not UTF-8.
bool to_wide(std::string_view utf8, std::wstring &wide)
{
    wide.clear();
    if (utf8.empty())
        return true;
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(size));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                               static_cast<int>(utf8.size()), wide.data(), size)
        == size;
}

// Whether a file name is one that Windows keeps for a device: CON, PRN, AUX,
// NUL, COM1 to COM9 and LPT1 to LPT9 (also with the superscript digits), alone
// or followed by an extension or by spaces. Windows before 11 opens the device
// for "aux.csv" too; such a name is refused on every version.
bool is_device_name(std::wstring_view name)
{
    std::wstring stem(name.substr(0, name.find(L'.')));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    for (wchar_t &c : stem)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL"
        || stem == L"CONIN$" || stem == L"CONOUT$")
        return true;
    if (stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT"))) {
        const wchar_t digit = stem[3];
        return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2'
            || digit == L'\u00B3';
    }
    return false;
}

// What a temporary file's name adds to the target's: ".name.XXXXXX".
constexpr std::size_t TEMPORARY_SUFFIX = 8;

std::size_t name_start(std::wstring_view path)
{
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring_view::npos ? 0 : separator + 1;
}

// The full path, in its "\\?\" form when it or the temporary file's name beside
// it reaches the 260-character limit: that form has no limit, and Windows takes
// it as it is. Empty when the path cannot be made full.
std::wstring long_form(const std::wstring &path, DWORD &error)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()),
                                            full.data(), nullptr);
        if (size == 0) {
            error = GetLastError();
            return {};
        }
        if (size < full.size()) {
            full.resize(size);
            break;
        }
        full.resize(size);
    }
    if (full.starts_with(L"\\\\.\\")) {  // a device: NUL, CON, a named pipe...
        error = ERROR_INVALID_NAME;
        return {};
    }
    if (full.starts_with(L"\\\\?\\") || full.size() + TEMPORARY_SUFFIX < MAX_PATH)
        return full;
    if (full.starts_with(L"\\\\"))  // \\server\share\...
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Random bits for a temporary name; never fails.
std::uint64_t random_bits()
{
    static std::uint64_t counter = 0;
    LARGE_INTEGER now {};
    QueryPerformanceCounter(&now);
    return (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32)
        ^ static_cast<std::uint64_t>(now.QuadPart) ^ (++counter * 0x9E3779B97F4A7C15u);
}

// Creates a file of a fresh name beside `target`: ".name.XXXXXX". On failure
// INVALID_HANDLE_VALUE, with the reason in GetLastError().
HANDLE create_temporary(const std::wstring &target, std::wstring &temporary)
{
    const std::size_t start = name_start(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.substr(0, start) + L"." + target.substr(start) + L"."
            + temporary_suffix<wchar_t>(random_bits());
        // Shared for deletion: a failure deletes it before closing it.
        const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE,
                                        FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// 0, or the error that stopped the writing.
DWORD write_all(HANDLE file, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk
            = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &n, nullptr))
            return GetLastError();
        if (n == 0)
            return ERROR_WRITE_FAULT;
        written += n;
    }
    return 0;
}

// Writes the bytes to an open new file, flushes them to disk and closes it.
DWORD fill(Handle &file, std::string_view bytes)
{
    if (const DWORD error = write_all(file.get(), bytes))
        return error;
    if (!FlushFileBuffers(file.get()))
        return GetLastError();
    return file.close();
}

// A new file made under its own name, deleted again if writing it fails.
std::optional<WriteFailure> create_directly(const std::string &requested,
                                            const std::wstring &target, std::string_view bytes)
{
    Handle file(CreateFileW(target.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return failure(requested, GetLastError());
    TemporaryFile fresh(target);
    if (const DWORD error = fill(file, bytes))
        return failure(requested, error);
    fresh.keep();
    return std::nullopt;
}

// A target that does not exist yet: written under a temporary name and moved
// to its own only once complete, without replacing a file that appeared
// meanwhile.
std::optional<WriteFailure> create(const std::string &requested, const std::wstring &target,
                                   std::string_view bytes)
{
    std::wstring temporary_name;
    Handle file(create_temporary(target, temporary_name));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        // The folder is missing, or refuses new files: the file itself then
        // fails for the same reason, which is the one to report.
        if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILENAME_EXCED_RANGE
            || error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_NAME)
            return create_directly(requested, target, bytes);
        return failure(requested, error);
    }
    TemporaryFile temporary(temporary_name);
    if (const DWORD error = fill(file, bytes))
        return failure(requested, error);
    if (!MoveFileExW(temporary.get().c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        return failure(requested, GetLastError());
    temporary.keep();
    return std::nullopt;
}

enum class Replacement { done, failed, not_possible };

// Replaces a file with a single name by a complete new one beside it.
Replacement replace(const std::string &requested, const std::wstring &target,
                    std::string_view bytes, std::optional<WriteFailure> &result)
{
    std::wstring temporary_name;
    Handle file(create_temporary(target, temporary_name));
    if (!file.valid())
        return Replacement::not_possible;  // a folder that refuses new files
    TemporaryFile temporary(temporary_name);
    if (const DWORD error = fill(file, bytes)) {
        result = failure(requested, error);
        return Replacement::failed;
    }
    if (ReplaceFileW(target.c_str(), temporary.get().c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        temporary.keep();
        return Replacement::done;
    }
    // ReplaceFileW leaves the old file under its name on these failures (no
    // backup name is given); a volume that cannot replace may still move.
    const DWORD replace_error = GetLastError();
    if (MoveFileExW(temporary.get().c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        temporary.keep();
        return Replacement::done;
    }
    const DWORD move_error = GetLastError();
    if (move_error == ERROR_ACCESS_DENIED && replace_error == ERROR_ACCESS_DENIED)
        return Replacement::not_possible;  // the folder refuses renaming: write through
    result = failure(requested, replace_error);
    return Replacement::failed;
}

// Writes through the open existing file. Its new size is reserved first, so
// that a full disk fails before the old content is touched. A volume that
// cannot reserve (Wine cannot) is asked for its free space instead: the
// writing goes on only when the growth fits.
std::optional<WriteFailure> write_in_place(const std::string &requested,
                                           const std::wstring &target, Handle &file,
                                           std::string_view bytes)
{
    FILE_ALLOCATION_INFO allocation {};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes.size());
    if (!bytes.empty()
        && !SetFileInformationByHandle(file.get(), FileAllocationInfo, &allocation,
                                       sizeof allocation)) {
        const DWORD error = GetLastError();
        if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
            return failure(requested, error);
        LARGE_INTEGER size {};
        ULARGE_INTEGER free {};
        const std::wstring folder = target.substr(0, name_start(target));
        if (GetFileSizeEx(file.get(), &size)
            && GetDiskFreeSpaceExW(folder.c_str(), &free, nullptr, nullptr)
            && static_cast<ULONGLONG>(size.QuadPart) + free.QuadPart < bytes.size())
            return failure(requested, ERROR_DISK_FULL);
    }
    LARGE_INTEGER start {};
    if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN))
        return failure(requested, GetLastError());
    if (const DWORD error = write_all(file.get(), bytes))
        return failure(requested, error);
    if (!SetEndOfFile(file.get()) || !FlushFileBuffers(file.get()))
        return failure(requested, GetLastError());
    if (const DWORD error = file.close())
        return failure(requested, error);
    return std::nullopt;
}

}  // namespace

std::optional<WriteFailure> write_file(const std::string &path, std::string_view bytes)
{
    std::wstring wide;
    if (!to_wide(path, wide))
        return failure(path, ERROR_NO_UNICODE_TRANSLATION);
    if (wide.empty())
        return failure(path, ERROR_PATH_NOT_FOUND);
    if (is_device_name(std::wstring_view(wide).substr(name_start(wide))))
        return failure(path, ERROR_INVALID_NAME, "nom réservé par Windows à un périphérique");
    DWORD error = 0;
    const std::wstring target = long_form(wide, error);
    if (target.empty())
        return error == ERROR_INVALID_NAME
            ? failure(path, error, "nom réservé par Windows à un périphérique")
            : failure(path, error);

    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return create(path, target, bytes);
        return failure(path, error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return write_failure(path, ERROR_ACCESS_DENIED, "est un dossier");
    // Windows refuses every writer of a read-only file, its owner and the
    // administrators too; so does the writer, whoever runs it.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return failure(path, ERROR_ACCESS_DENIED, "fichier en lecture seule");

    // The target must be ours to write, and no other program may hold it
    // against writers: opening it is that check. Never truncated here.
    Handle file(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return failure(path, GetLastError());
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(file.get(), &info))
        return failure(path, GetLastError());

    if (info.nNumberOfLinks == 1 && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // The replacement needs the old file free of our own handle.
        file.close();
        std::optional<WriteFailure> result;
        switch (replace(path, target, bytes, result)) {
        case Replacement::done:
            return std::nullopt;
        case Replacement::failed:
            return result;
        case Replacement::not_possible:
            break;
        }
        file.reset(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            return failure(path, GetLastError());
    }
    return write_in_place(path, target, file, bytes);
}
