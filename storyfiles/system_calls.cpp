/*
 * Fills the table of system calls with thin forwards to the real functions and sets up the
 * replaceable copy that Sys() hands out. Each entry passes its arguments on unchanged and returns
 * the raw result, so errno, short counts and EINTR are left to the caller. The entries must keep
 * the order of the struct's fields, and a field left out here would be a null pointer.
 */
#include "storyfiles/system_calls.h"

#include <fcntl.h>
#include <stdio.h>  // NOLINT(modernize-deprecated-headers): POSIX renameat, not in <cstdio>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storyfiles {

// Through lambdas: open and openat take their mode as a variadic argument.
constexpr SystemCalls kSystemCalls = {
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .openat = [](int folder, const char* name, int flags,
                 mode_t mode) { return ::openat(folder, name, flags, mode); },
    .write = [](int fd, const void* bytes, std::size_t size) { return ::write(fd, bytes, size); },
    .fsync = [](int fd) { return ::fsync(fd); },
    .fdatasync = [](int fd) { return ::fdatasync(fd); },
    .close = [](int fd) { return ::close(fd); },
    .fchown = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); },
    .fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
    .renameat = [](int fromFolder, const char* from, int toFolder,
                   const char* to) { return ::renameat(fromFolder, from, toFolder, to); },
    .unlinkat = [](int folder, const char* name,
                   int flags) { return ::unlinkat(folder, name, flags); },
    .flock = [](int fd, int operation) { return ::flock(fd, operation); },
    .read = [](int fd, void* bytes, std::size_t size) { return ::read(fd, bytes, size); },
    .pread = [](int fd, void* bytes, std::size_t size,
                off_t offset) { return ::pread(fd, bytes, size, offset); },
    .fstat = [](int fd, struct stat* info) { return ::fstat(fd, info); },
};

// A copy, so replacing it leaves kSystemCalls intact. constinit has it filled before any dynamic
// initialization, so even another file's static initializer finds no null entries.
constinit SystemCalls g_systemCalls = kSystemCalls;

}  // namespace storyfiles
