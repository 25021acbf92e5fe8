#pragma once
// Whether a window can be shown at all. Qt ends the process when its platform cannot start, so
// tessconv asks first, and converts on the terminal when there is nothing to show windows on.

#include <optional>
#include <string>
#include <string_view>

namespace tessconv {

// Where an X display named like ":0", "unix:1.0" or "host:2" listens.
struct XDisplayAddress {
  std::string host;  // empty for the local socket
  int number = 0;
};

// The address of an X display name, or nothing when the name is not one.
std::optional<XDisplayAddress> ParseXDisplay(std::string_view name);

// True when the windowing system that Qt would use answers: QT_QPA_PLATFORM names a platform
// that needs no server, or the X display of DISPLAY accepts a connection, or (when Qt has its
// Wayland platform, `waylandPlatform`) the Wayland socket of WAYLAND_DISPLAY does.
bool DisplayAvailable(bool waylandPlatform);

}  // namespace tessconv
