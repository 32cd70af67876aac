#include "file_writer.h"
#include "file_writer_common.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

WriteFailure failure(const std::string &path, int error, std::string_view explanation = {})
{
    return write_failure(path, error, std::system_category().message(error), explanation);
}

// Owns a file descriptor. The normal path closes it through close(), which
// reports the error that a delayed write may only show there.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1)
        : fd(fd)
    { }
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    // 0, or the errno of the closing. On Linux the descriptor is released even
    // when close() is interrupted, so EINTR is no failure.
    int close()
    {
        const int old = std::exchange(fd, -1);
        return ::close(old) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int fd;
};

// Removes the temporary file unless it was renamed into place.
class TemporaryFile
{
public:
    explicit TemporaryFile(std::string path)
        : path(std::move(path))
    { }
    ~TemporaryFile()
    {
        if (!path.empty())
            ::unlink(path.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    const std::string &get() const { return path; }
    void keep() { path.clear(); }

private:
    std::string path;
};

// A pipe whose reader went away raises SIGPIPE and a write beyond the process's
// file-size limit SIGXFSZ; both would end the program. Both signals go to the
// thread that writes, so this thread holds them while it writes and takes back
// the ones its writes raised: the writes then fail with EPIPE and EFBIG.
class HeldSignals
{
public:
    HeldSignals()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int held_signal : SIGNALS)
            sigaddset(&held, held_signal);
        pthread_sigmask(SIG_BLOCK, &held, &mask_before);
        sigpending(&pending_before);
    }
    ~HeldSignals()
    {
        const int saved_errno = errno;
        sigset_t pending;
        sigpending(&pending);
        for (int held_signal : SIGNALS) {
            if (!sigismember(&pending, held_signal) || sigismember(&pending_before, held_signal)
                || sigismember(&mask_before, held_signal))
                continue;
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, held_signal);
            const timespec now {};
            while (sigtimedwait(&one, nullptr, &now) < 0 && errno == EINTR) { }
        }
        pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
        errno = saved_errno;
    }
    HeldSignals(const HeldSignals &) = delete;
    HeldSignals &operator=(const HeldSignals &) = delete;

private:
    static constexpr std::array<int, 2> SIGNALS = {SIGPIPE, SIGXFSZ};
    sigset_t mask_before {};
    sigset_t pending_before {};
};

// 0, or the errno that stopped the writing. A short write is no error by
// itself: the next call says why it stopped.
int write_all(int fd, std::string_view bytes, bool from_start)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const char *start = bytes.data() + written;
        const std::size_t left = bytes.size() - written;
        const ssize_t n = from_start ? ::pwrite(fd, start, left, static_cast<off_t>(written))
                                     : ::write(fd, start, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

// The folder and the name of a path; a bare name lives in the current folder.
std::pair<std::string, std::string> split_path(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string join_path(const std::string &folder, const std::string &name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Where the bytes must go: the file that `path` names once every symbolic link
// is followed, and whether it exists.
struct Target
{
    std::string path;
    bool exists = false;
};

std::optional<WriteFailure> find_target(const std::string &requested, Target &target)
{
    std::string path = requested;
    for (int links = 0;; ++links) {
        if (const std::unique_ptr<char, decltype(&std::free)> real(
                ::realpath(path.c_str(), nullptr), &std::free);
            real) {
            target = {real.get(), true};
            return std::nullopt;
        }
        if (errno != ENOENT)
            return failure(requested, errno);

        // A link to a file that does not exist yet: that file is the target.
        struct stat link
        {
        };
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            if (links == 40)
                return failure(requested, ELOOP);
            std::string to(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : PATH_MAX),
                           '\0');
            const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
            if (n < 0)
                return failure(requested, errno);
            to.resize(static_cast<std::size_t>(n));
            path = to.starts_with('/') ? to : join_path(split_path(path).first, to);
            continue;
        }

        auto [folder, name] = split_path(path);
        const std::unique_ptr<char, decltype(&std::free)> real_folder(
            ::realpath(folder.c_str(), nullptr), &std::free);
        if (!real_folder)
            return failure(requested, errno);
        target = {join_path(real_folder.get(), name), false};
        return std::nullopt;
    }
}

// Random bits for a temporary name; never fails, never throws.
std::uint64_t random_bits()
{
    static std::uint64_t counter = 0;
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        bits = (static_cast<std::uint64_t>(::getpid()) << 32) ^ static_cast<std::uint64_t>(now)
            ^ (++counter * 0x9E3779B97F4A7C15u);
    }
    return bits;
}

// Creates a file of a fresh name beside `target`: ".name.XXXXXX". The mode
// passes through the umask and the folder's default ACL, as any new file's does.
int create_temporary(const std::string &target, mode_t mode, std::string &temporary)
{
    const auto [folder, name] = split_path(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = join_path(folder, "." + name + "." + temporary_suffix<char>(random_bits()));
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Extended attributes (ACLs, tags of file managers) belong to the file and a
// new file would not carry them. A security label is given again by the system
// to a new file, so it does not count.
bool has_extended_attributes(int fd)
{
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0)
        return false;
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t listed = ::flistxattr(fd, names.data(), names.size());
    if (listed < 0)
        return true;  // grew meanwhile: there are some
    for (std::size_t start = 0; start < static_cast<std::size_t>(listed);) {
        const std::string_view name(names.c_str() + start);
        if (name != "security.selinux")
            return true;
        start += name.size() + 1;
    }
    return false;
}

// Writes the bytes to an open temporary file and flushes them to disk.
int fill(int fd, std::string_view bytes)
{
    if (const int error = write_all(fd, bytes, false))
        return error;
    return ::fsync(fd) == 0 ? 0 : errno;
}

void sync_folder(const std::string &file)
{
    const int fd = ::open(split_path(file).first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // Best effort: the file itself is already on disk.
        static_cast<void>(::fsync(fd));
        ::close(fd);
    }
}

// A new file made under its own name, removed again if writing it fails.
std::optional<WriteFailure> create_directly(const std::string &requested, const std::string &target,
                                            std::string_view bytes)
{
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid())
        return failure(requested, errno);
    TemporaryFile fresh(target);
    if (const int error = fill(fd.get(), bytes))
        return failure(requested, error);
    if (const int error = fd.close())
        return failure(requested, error);
    fresh.keep();
    return std::nullopt;
}

// A target that does not exist yet: written under a temporary name and renamed
// to its own only once complete, without replacing a file that appeared
// meanwhile.
std::optional<WriteFailure> create(const std::string &requested, const std::string &target,
                                   std::string_view bytes)
{
    std::string temporary_name;
    FileDescriptor fd(create_temporary(target, 0666, temporary_name));
    if (!fd.valid()) {
        // No temporary file here (a name too long for one more prefix, a folder
        // we may not write): the file itself is tried, which fails for the same
        // reason when the folder refuses it.
        return create_directly(requested, target, bytes);
    }

    TemporaryFile temporary(temporary_name);
    if (const int error = fill(fd.get(), bytes))
        return failure(requested, error);
    if (const int error = fd.close())
        return failure(requested, error);
    if (::renameat2(AT_FDCWD, temporary.get().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE)
        != 0) {
        // File systems without RENAME_NOREPLACE refuse the flag itself.
        if (errno != EINVAL || ::rename(temporary.get().c_str(), target.c_str()) != 0)
            return failure(requested, errno);
    }
    temporary.keep();
    sync_folder(target);
    return std::nullopt;
}

enum class Replacement { done, failed, not_possible };

// Replaces a regular file by a complete new one, renamed over it, when the new
// file can be exactly the old one but for its content: same owner, group and
// mode, in a folder that lets us create it and rename it there.
Replacement replace_by_rename(const std::string &requested, const std::string &target,
                              const struct stat &old, std::string_view bytes,
                              std::optional<WriteFailure> &result)
{
    const auto [folder, name] = split_path(target);
    struct stat folder_info
    {
    };
    if (::stat(folder.c_str(), &folder_info) != 0)
        return Replacement::not_possible;
    // In a shared folder (sticky bit, like /tmp) only the owner of a file or of
    // the folder may rename over it.
    const uid_t me = ::geteuid();
    if ((folder_info.st_mode & S_ISVTX) && me != 0 && me != old.st_uid && me != folder_info.st_uid)
        return Replacement::not_possible;

    std::string temporary_name;
    FileDescriptor fd(create_temporary(target, 0600, temporary_name));
    if (!fd.valid())
        return Replacement::not_possible;
    TemporaryFile temporary(temporary_name);

    struct stat fresh
    {
    };
    if (::fstat(fd.get(), &fresh) != 0)
        return Replacement::not_possible;
    if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid)
        && ::fchown(fd.get(), old.st_uid, old.st_gid) != 0)
        return Replacement::not_possible;
    // After fchown, which clears the set-user-ID and set-group-ID bits.
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0 || ::fstat(fd.get(), &fresh) != 0
        || fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid
        || (fresh.st_mode & 07777) != (old.st_mode & 07777)
        || has_extended_attributes(fd.get()))  // a default ACL of the folder, say
        return Replacement::not_possible;

    if (const int error = fill(fd.get(), bytes)) {
        result = failure(requested, error);
        return Replacement::failed;
    }
    if (const int error = fd.close()) {
        result = failure(requested, error);
        return Replacement::failed;
    }
    if (::rename(temporary.get().c_str(), target.c_str()) != 0) {
        // Refused by the folder, or the file is a mount point of its own: it
        // can still be written through.
        if (errno == EPERM || errno == EACCES || errno == EBUSY)
            return Replacement::not_possible;
        result = failure(requested, errno);
        return Replacement::failed;
    }
    temporary.keep();
    sync_folder(target);
    return Replacement::done;
}

// Writes through the existing regular file. Its new size is reserved first, so
// that a full disk or the file-size limit fails before the old content is
// touched; some file systems cannot reserve (posix_fallocate then fails with
// EOPNOTSUPP or EINVAL), and the writing goes on without that guarantee.
std::optional<WriteFailure> write_in_place(const std::string &requested, FileDescriptor &fd,
                                           std::string_view bytes)
{
    if (!bytes.empty()) {
        const int reserved = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(bytes.size()));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL && reserved != ENOSYS)
            return failure(requested, reserved);
    }
    if (const int error = write_all(fd.get(), bytes, true))
        return failure(requested, error);
    if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd.get()) != 0)
        return failure(requested, errno);
    if (const int error = fd.close())
        return failure(requested, error);
    return std::nullopt;
}

// A device or a named pipe: the bytes go to it as to any writer of it.
std::optional<WriteFailure> write_as_it_stands(const std::string &requested, FileDescriptor &fd,
                                               std::string_view bytes)
{
    // Opened without blocking so that a pipe without reader fails at once; the
    // writing itself waits for a slow reader as any writer of a pipe does.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failure(requested, errno);
    if (const int error = write_all(fd.get(), bytes, false))
        return failure(requested, error);
    if (const int error = fd.close())
        return failure(requested, error);
    return std::nullopt;
}

}  // namespace

std::optional<WriteFailure> write_file(const std::string &path, std::string_view bytes)
{
    const HeldSignals signals;

    Target target;
    if (auto result = find_target(path, target))
        return result;
    if (!target.exists)
        return create(path, target.path, bytes);

    // Whatever way it is then written, the target must be ours to write: opening
    // it is that check, and a directory fails here too. Never truncated here.
    FileDescriptor fd(::open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        struct stat info
        {
        };
        if (error == ENXIO && ::stat(target.path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
            return failure(path, error, "aucun programme ne lit ce tube");
        return failure(path, error);
    }
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0)
        return failure(path, errno);
    if (!S_ISREG(info.st_mode))
        return write_as_it_stands(path, fd, bytes);

    if (info.st_nlink == 1 && !has_extended_attributes(fd.get())) {
        std::optional<WriteFailure> result;
        switch (replace_by_rename(path, target.path, info, bytes, result)) {
        case Replacement::done:
            return std::nullopt;
        case Replacement::failed:
            return result;
        case Replacement::not_possible:
            break;
        }
    }
    return write_in_place(path, fd, bytes);
}
