#pragma once
// The link and permission rules of an output: what a path stands for once its links are
// followed (one of the process's own descriptors, a device, an ordinary file or nothing yet), and
// which existing files may not be replaced.

#include <sys/stat.h>

#include <string>

#include "storyfiles/story_files.h"

namespace storyfiles {

// The folder of `path` ("." for a bare name, "/" at the top), and its last name.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// What an output path stands for once its links are followed.
struct Target {
  int error = 0;
  int descriptor = -1;  // one of the process's own descriptors, named through a path
  std::string path;     // the file to write or to replace
  bool exists = false;
  struct stat info {};  // of `path` when it exists
};

// Follows the links from `path` one at a time, as the kernel would, watching for a name of the
// process's own descriptors on the way; a link that points nowhere gives the path it points to,
// where the new file is made.
Target Resolve(const std::string& path);

// What `path` stands for when only an ordinary file of the program's own may stand there: the
// path itself, never followed through a link; kNotOrdinaryFile for anything else there.
Target ResolveOwnFile(const std::string& path);

// The refusals for an existing ordinary file, asked of `folder` (the open folder it is in): 0, or
// the errno value of the refusal.
int MayReplace(const Target& target, int folder);

// True when `info` is of the file `input`.
bool SameFile(const struct stat& info, const FileIdentity& input);

}  // namespace storyfiles
