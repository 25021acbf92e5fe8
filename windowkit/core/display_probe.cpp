/*
 * Finds out whether a display server is there by connecting to its socket and closing the
 * connection at once, without speaking its protocol. DisplayAvailable settles the platform first,
 * then tries X through ParseXDisplay and a local or TCP socket, then Wayland; options taken from
 * the command line go before the environment, and NoDisplayLine picks the display in the same
 * order so that it names the one tried. The memory part stands apart: TooLittleMemoryLine compares
 * the address space limit beforehand, while EndOnUncaughtMemoryFailure fills two globals that the
 * terminate handler reads later.
 */
#include "windowkit/core/display_probe.h"

#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "terminaltext/standard_error.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/translation/translation.h"

namespace windowkit {

using tessivel::Fill;
using tessivel::Tr;
namespace {

// An unset variable and an empty one both give an empty view. The view points into the
// environment, so it holds only until that variable is changed.
std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

// Connects to a local socket; `abstract` puts the name in the abstract namespace, where a local
// X server also listens.
bool ConnectLocal(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  // One byte stays free for the leading zero of an abstract name or the closing zero of a path; a
  // longer name is refused, not cut.
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // An abstract name is counted by length, so zeros behind it would belong to the name.
  // "/tmp/.X11-unix/X0" has 17 bytes: on Linux 2 + 1 + 17 = 20 as an abstract name, 2 + 17 + 1 =
  // 20 as a path with its closing zero.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             path.size() + (abstract ? 0 : 1));
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

bool ConnectTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  // A host may have several addresses, IPv6 and IPv4 for instance; they are tried in turn until
  // one accepts.
  for (addrinfo* a = found; a && !connected; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return connected;
}

bool XDisplayAnswers(std::string_view name) {
  const std::optional<XDisplayAddress> address = ParseXDisplay(name);
  if (!address) return false;
  if (address->host.empty()) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(address->number);
    return ConnectLocal(socket, true) || ConnectLocal(socket, false);
  }
  // X display N listens on TCP port 6000 + N, so "localhost:10.0" is tried at port 6010.
  return ConnectTcp(address->host, 6000 + address->number);
}

bool WaylandAnswers(std::string_view name) {
  if (name.empty()) return false;
  std::string path(name);
  // A bare name lies in the runtime folder, a name with a leading slash is a whole path and needs
  // no XDG_RUNTIME_DIR.
  if (path.front() != '/') {
    const std::string_view runtime = Env("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    path = std::string(runtime) + "/" + path;
  }
  return ConnectLocal(path, false);
}

}  // namespace

std::optional<XDisplayAddress> ParseXDisplay(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  // The last colon splits the name, so colons within the host stay there. "tcp/example:2.1" gives
  // host "example" and number 2.
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = name.substr(0, colon);
  if (const std::size_t slash = host.find('/'); slash != std::string_view::npos) {
    host = host.substr(slash + 1);  // "tcp/host" or "unix/..."
  }
  if (host == "unix") host = {};
  std::string_view number = name.substr(colon + 1);
  number = number.substr(0, number.find('.'));  // the screen does not matter
  XDisplayAddress address{std::string(host), 0};
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), address.number);
  // from_chars stops quietly at the first character that is no digit, so "1x" is caught only by
  // comparing the end.
  if (error != std::errc() || end != number.data() + number.size() || number.empty())
    return std::nullopt;
  return address;
}

QtDisplayOptions QtDisplayOptionsOf(int argc, const char* const* argv) {
  QtDisplayOptions options;
  // The bound leaves out an option in last place, which has no value. A value is skipped once
  // taken, and a repeated option overrides the earlier one.
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view option = argv[i];
    // Qt takes its options with one dash or two.
    if (option == "-platform" || option == "--platform") options.platform = argv[++i];
    if (option == "-display" || option == "--display") options.display = argv[++i];
  }
  return options;
}

bool DisplayAvailable(bool waylandPlatform, const QtDisplayOptions& options) {
  const std::string_view platform =
      options.platform.empty() ? Env("QT_QPA_PLATFORM") : std::string_view(options.platform);
  if (!platform.empty() && !platform.starts_with("xcb") && !platform.starts_with("wayland")) {
    return true;  // offscreen, vnc and the like start without a server
  }
  const std::string_view display =
      options.display.empty() ? Env("DISPLAY") : std::string_view(options.display);
  return XDisplayAnswers(display) || (waylandPlatform && WaylandAnswers(Env("WAYLAND_DISPLAY")));
}

bool WaylandPlatformIn(const std::string& pluginsPath) {
  for (const char* plugin :
       {"/platforms/libqwayland-generic.so", "/platforms/libqwayland-egl.so"}) {
    if (::access((pluginsPath + plugin).c_str(), F_OK) == 0) return true;
  }
  return false;
}

std::string NoDisplayLine(std::string_view program, const QtDisplayOptions& options) {
  const std::string_view display =
      options.display.empty() ? Env("DISPLAY") : std::string_view(options.display);
  std::string line(program);
  if (display.empty()) {
    line += Fill(Tr(": no display to show the window on: {variable} is not set"),
                 {{"variable", "DISPLAY"}});
  } else {
    line +=
        Fill(Tr(": no display to show the window on: the X display \"{display}\" does not answer"),
             {{"display", terminaltext::TerminalSafeBytes(display)}});
  }
  return line + "\n";
}

namespace {

const char* g_program = "";
const char* g_outOfMemory = "out of memory";  // translated once the program is known

// A terminate handler gets no argument, so the exception is thrown again here to learn its type.
[[noreturn]] void EndOnMemoryFailure() {
  if (const std::exception_ptr failure = std::current_exception()) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      // Written into a buffer of its own: no memory is left to take.
      std::array<char, 128> line{};
      std::snprintf(line.data(), line.size(), "%s: %s\n", g_program, g_outOfMemory);
      terminaltext::SayOnStandardError(line.data());
      // Ends without running destructors or exit handlers, which might ask for memory again.
      std::_Exit(1);
    } catch (...) {
    }
  }
  // Reached for any other exception, and when terminate was called with none in flight.
  std::abort();
}

}  // namespace

std::optional<std::string> TooLittleMemoryLine(std::string_view program) {
  rlimit limit{};
  // A limit that cannot be read counts as no limit, so the window is still tried.
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= kWindowAddressSpace) {
    return std::nullopt;
  }
  return std::string(program) + ": " +
         Fill(Tr("not enough memory to show the window: this process may use {limit} MB of address "
                 "space, the window needs {needed} MB"),
              {{"limit", std::to_string(limit.rlim_cur >> 20)},
               {"needed", std::to_string(kWindowAddressSpace >> 20)}}) +
         "\n";
}

void EndOnUncaughtMemoryFailure(const char* program) {
  // Only the pointer is kept, and both texts are set before the handler that reads them is
  // installed.
  g_program = program;
  // Looked up now: the catalogue's text stays where it is, and no memory is left then.
  g_outOfMemory = Tr("out of memory");
  std::set_terminate(EndOnMemoryFailure);
}

}  // namespace windowkit
