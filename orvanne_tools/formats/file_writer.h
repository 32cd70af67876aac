// Writing the user's file: the one place where the program changes the disk.
// No Qt. One promise on every system, kept by its own calls on each:
// file_writer_posix.cpp (Linux) and file_writer_windows.cpp (Windows).
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct WriteFailure
{
    int error;  // the errno value; on Windows, the GetLastError() value
    // "{path}: {system text}", a word of our own added where the system's text
    // alone would mislead. On Linux the system's text is in the process's
    // locale; on Windows it is in French whatever the language of Windows, the
    // same words as a French Linux for the same failure.
    std::string description;
};

// Puts exactly `bytes` at `path` and changes nothing else. On Windows `path` is
// UTF-8 and the rules are those of file_writer_windows.cpp: the old file is
// kept whole on any failure, the same promise as here.
// On Linux:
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
