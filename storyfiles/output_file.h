#pragma once
// Writing an output (a .tvn, a decoded story text, a map) by one rule for every program.
//
// - An ordinary file, or nothing there yet, is replaced atomically: the bytes go to a temporary
//   file beside it, which is flushed to the disk and renamed over it, and the rename is flushed
//   with the folder. A link keeps its link and the file it points to is replaced. The replaced
//   file keeps its permission bits, and its owner and group where the process may give them.
// - The output is never the file being read (the same file by device and inode, through any
//   link or hard link): that is refused, and nothing is touched.
// - Anything that is not an ordinary file (a character device, a FIFO, the pipe behind
//   /dev/stdout) is written straight through, as a shell's redirect writes it: no temporary, no
//   rename. A name of one of the process's own descriptors (/dev/stdout, /dev/fd/N,
//   /proc/self/fd/N, or a link to one) is written through a duplicate of that descriptor, so its
//   offset and append mode hold (`-o /dev/stdout >> log` appends to the log).
// - An existing file that the user may not write is refused with the cause before anything is
//   written, as a shell's redirect would be. Root, who may write anything, is refused an ordinary
//   file that has no write bit at all. Someone else's file in a sticky folder, which the rename
//   could not replace, is refused too.
// - While a temporary exists, SIGINT, SIGTERM and SIGHUP remove it before the program ends.
// - A file of the program's own (OutputOptions::ownFile) has a rule of its own, said there.
// - The temporary's name fits wherever the output's own name fits: it is at most NAME_MAX bytes
//   and is opened relative to its folder.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "storyfiles/descriptor.h"
#include "storyfiles/story_files.h"

namespace storyfiles {

class Flusher;
struct Target;

struct OutputOptions {
  // A file of the program's own in a folder of its own (a reader's place). Only an ordinary file,
  // or nothing yet, may stand at the path: anything else, a link included, is refused with
  // kNotOrdinaryFile and left as it is. Whatever its permission bits, it is replaced by a file
  // for the user alone (0600). A signal does not remove its temporary, which may be written on a
  // thread of its own while another output is: whoever keeps such files removes what a killed
  // writer left, by IsTemporaryOf and RemoveAbandoned. Its writer holds an exclusive flock on
  // the temporary from its making to its rename or removal, so that another process that keeps
  // the same files tells a temporary being written from one whose writer is gone.
  bool ownFile = false;
};

class OutputFile {
 public:
  explicit OutputFile(OutputOptions options = {});
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // An output that was not committed is abandoned.
  ~OutputFile();

  // Opens the output at `path` by the rule above; `input`, when it names a file, is the file the
  // program reads, which is never written. Every refusal comes from here, before a byte is
  // written. An error: an errno value, kSameFile, or kNotOrdinaryFile for a file of the
  // program's own where something else stands.
  FileResult Open(const std::string& path, const FileIdentity& input = {});

  // Appends `bytes` to the output.
  FileResult Write(std::string_view bytes);

  // Puts the output in place: the temporary flushed and renamed over the file, the folder
  // flushed; a straight-through output closed. On a failure the temporary is removed and what
  // stood at the path is untouched.
  FileResult Commit();

  // Removes the temporary, or closes a straight-through output as far as it was written.
  void Abandon() noexcept;

 private:
  // The phases of Open: a duplicate of one of the process's own descriptors, a device or a FIFO
  // opened straight through, or the folder opened (and the file there checked), the temporary
  // made in it, and the replaced file's owner and permission bits given to it.
  FileResult OpenDuplicate(int descriptor, const FileIdentity& input);
  FileResult OpenStraightThrough(const std::string& path);
  FileResult OpenFolder(const Target& target);
  FileResult MakeTemporary();
  // Locks the temporary just made for a file of the program's own and keeps the lock in
  // m_held: 0, EEXIST when a keeper removed it before the lock was taken, or errno.
  int HoldOwnTemporary();
  FileResult KeepOwnerAndMode(const struct stat& replaced);
  // Ends the flushing of the temporary, when one is under way.
  void StopFlushing() noexcept;

  const OutputOptions m_options;
  Descriptor m_file;
  // For a file of the program's own, a second descriptor of the temporary that holds its lock
  // past the close of m_file, until the rename or the removal is done.
  Descriptor m_held;
  Descriptor m_folder;      // the folder of the temporary
  std::string m_temporary;  // the temporary's name within m_folder, empty when there is none
  std::string m_name;       // the replaced file's name within m_folder
  bool m_direct = false;
  // Flushes the temporary to the disk while it is written, so that the flush on Commit has
  // little left to do: from a thread of its own, every kFlushEvery bytes once that many are
  // written (a smaller output starts no thread).
  std::unique_ptr<Flusher> m_flusher;
  std::uint64_t m_written = 0;
  std::uint64_t m_flushedUpTo = 0;
};

// Writes `contents` as the output at `path` in one go: Open, Write and Commit.
FileResult WriteOutput(const std::string& path, std::string_view contents,
                       const FileIdentity& input = {});

// True when `candidate` is a name that Open gives a temporary for the file `name` beside it.
bool IsTemporaryOf(std::string_view candidate, const std::string& name);

// Removes the temporary `name` in the folder open as `folder` when it is an ordinary file that
// no writer holds (its writer was killed, or finished it): true when it was removed. One that a
// living writer holds, or that cannot be locked at all, is left alone.
bool RemoveAbandoned(int folder, const std::string& name);

// The refusals of Open that need nothing opened (the input itself, a file the user may not
// write, someone else's file in a sticky folder): asked before a question that would otherwise
// come to nothing. Success for a path where nothing stands yet.
FileResult CheckOutput(const std::string& path, const FileIdentity& input = {});

}  // namespace storyfiles
