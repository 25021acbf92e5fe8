#pragma once
// Acting for another user in a test: a child process that becomes nobody, where root may give
// nobody files and become nobody, as the permission checks that root passes need.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "tests/support/temp_folder.h"

inline constexpr uid_t kNobody = 65534;

// Runs `body` in a child process and gives how it ended: its exit status, or 128 + the signal.
inline int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Makes this (child) process nobody: true when it is.
inline bool BecomeNobody() { return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0; }

// Why this process cannot act for nobody here, in the system's words: give nobody a file, become
// nobody; nothing when it can. Users cannot, nor a root whom the system denies it (a user
// namespace that maps no nobody, a container without CAP_CHOWN or CAP_SETUID).
inline std::string CannotActForNobody() {
  if (::geteuid() == kNobody) return "the tests run as nobody, so nobody's files are their own";
  const TempFolder folder;
  const std::string probe = folder.Write("probe", "");
  if (::chown(probe.c_str(), kNobody, kNobody) != 0) {
    return std::string("cannot give nobody a file: chown: ") + std::strerror(errno);
  }
  const int error = InChild([] {
    if (::setgid(kNobody) != 0) return errno;
    return ::setuid(kNobody) != 0 ? errno : 0;
  });
  if (error != 0)
    return std::string("cannot become nobody: setgid/setuid: ") + std::strerror(error);
  return "";
}
