#pragma once
// The three things a conversion asks of the file system: read the story whole, look whether a
// .tvn is already there, and put the new .tvn in place without ever leaving half a file.

#include <string>
#include <string_view>

namespace storyconvert {

// The outcome of a file operation: 0 on success, otherwise the errno value that stopped it.
struct FileResult {
  int error = 0;
  explicit operator bool() const { return error == 0; }
};

// The error of reading something that is not an ordinary file (a FIFO, a device); not an errno.
inline constexpr int kNotOrdinaryFile = -1;

// Reads the whole file at `path` into `bytes` with one open, reading to the end, and one close.
// Only an ordinary file is read: a folder fails with EISDIR, anything else with kNotOrdinaryFile.
FileResult ReadWholeFile(const std::string& path, std::string& bytes);

// True when anything that is not a directory stands at `path`: an ordinary file, a dot file, a
// link (even one that points nowhere), a device. Replacing any of these needs the user's yes.
bool OutputExists(const std::string& path);

// Writes `contents` as the file at `path` atomically: into a new file beside it, flushed to the
// disk, then renamed over `path`. A file that was there keeps its permission bits until the new
// one replaces it whole, and a link is followed, so the file it points to is replaced and the
// link stays. On any failure the new file is removed and what stood at `path` is untouched.
FileResult WriteFileAtomically(const std::string& path, std::string_view contents);

}  // namespace storyconvert
