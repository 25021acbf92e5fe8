#pragma once
// A story file of a test's or a benchmark's own, in /tmp, removed when it goes out of scope.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

class TempStoryFile {
 public:
  explicit TempStoryFile(const std::string& bytes) {
    char name[] = "/tmp/tessivel_storyXXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    m_path = name;
    std::ofstream(m_path, std::ios::binary) << bytes;
  }
  TempStoryFile(const TempStoryFile&) = delete;
  TempStoryFile& operator=(const TempStoryFile&) = delete;
  ~TempStoryFile() { std::remove(m_path.c_str()); }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};
