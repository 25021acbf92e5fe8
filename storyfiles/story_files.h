#pragma once
// What the programs ask of the file system about story files: open one to read, read a story
// whole, tell whether an output is already there, and know a file again by its identity. Writing
// an output is output_file.h's.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "storyfiles/descriptor.h"

namespace storyfiles {

// The outcome of a file operation: 0 on success, otherwise the errno value that stopped it, or
// one of the errors below, which are not errno values.
struct FileResult {
  int error = 0;
  explicit operator bool() const { return error == 0; }
};

// Reading something that is not an ordinary file (a FIFO, a device).
inline constexpr int kNotOrdinaryFile = -1;
// Writing over the very file that is being read.
inline constexpr int kSameFile = -2;
// A file written to while it was read: what was read may be neither its old text nor its new
// one, so it is not used.
inline constexpr int kChangedWhileRead = -3;
// Reading as a .tvn a file that holds what no .tvn holds (a story text, say).
inline constexpr int kNotEncoded = -4;

// A file as the file system knows it, whatever names or links lead to it.
struct FileIdentity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// An ordinary file open for reading.
struct OpenedFile {
  Descriptor fd;
  std::size_t size = 0;  // its size when it was opened
  timespec modified{};   // its modification time then, to the nanosecond
  FileIdentity identity;
};

// What a reader refuses beyond anything that is not an ordinary file.
struct ReadOptions {
  // False for a file of the program's own, where no link belongs: a link at the path's last name
  // is refused with ELOOP.
  bool followLinks = true;
  // A file larger than this is refused with EFBIG, also one that grows beyond it while read.
  std::size_t largest = SIZE_MAX;
};

// The one guard of every reader: opens `path` for reading only when it is an ordinary file, and
// refuses anything else at once, without waiting (a FIFO is never waited on): a folder with
// EISDIR, a FIFO, a device or a socket with kNotOrdinaryFile.
FileResult OpenOrdinaryFile(const std::string& path, OpenedFile& opened,
                            const ReadOptions& options = {});

// kChangedWhileRead when the opened file's size or modification time is no longer what it was
// when it was opened: something wrote to it, or set its time, since. 0 when both are as they
// were, or the errno value of the fstat that failed.
FileResult CheckUnchanged(const OpenedFile& file);

// Reads the whole ordinary file at `path` into `bytes` with one open, reading to the end, and one
// close; `identity`, when given, is told which file that was. A file whose size or modification
// time changed while it was read is refused with kChangedWhileRead, `bytes` then empty.
FileResult ReadWholeFile(const std::string& path, std::string& bytes,
                         FileIdentity* identity = nullptr, const ReadOptions& options = {});

// True when anything that is not a directory stands at `path`: an ordinary file, a dot file, a
// link (even one that points nowhere), a device. Replacing any of these needs the user's yes.
bool OutputExists(const std::string& path);

// The file at `path`, its links followed; not known when nothing is there.
FileIdentity IdentityOf(const std::string& path);

}  // namespace storyfiles
