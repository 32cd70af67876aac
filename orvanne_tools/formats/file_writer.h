// Writing the user's file: the one place where the program changes the disk.
// POSIX; no Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct WriteFailure
{
    int error;  // the errno value
    // "{path}: {system text}", the system's text in the process's locale, a word
    // of our own added where the system's text alone would mislead.
    std::string description;
};

// Puts exactly `bytes` at `path` and changes nothing else:
// - absent target, or a regular file with a single name whose owner, group and
//   mode a new file can take, in a folder that lets us create and rename: the
//   bytes go to a temporary file beside it, flushed to disk, then renamed over
//   the target. A failure leaves the old file (or no file) and no temporary one.
// - any other regular file (a second name, another user's file in a shared
//   folder, a folder that refuses new files, extended attributes): written
//   through the existing file, after its new size is reserved, so a full disk
//   is reported before the first byte is overwritten.
// - a device or a named pipe is written as it stands, never replaced; a pipe
//   that no program reads is refused at once instead of waiting for a reader.
// - a directory, a missing folder or a file we may not write: refused, nothing
//   changed.
// A symbolic link is followed: the file it names is written, the link stays.
// Returns nothing once the bytes are written, flushed and the file closed.
// Blocks SIGPIPE and SIGXFSZ while it writes, so that a vanished reader or the
// file-size limit comes back as an error instead of ending the process.
[[nodiscard]] std::optional<WriteFailure> write_file(const std::string &path,
                                                     std::string_view bytes);
