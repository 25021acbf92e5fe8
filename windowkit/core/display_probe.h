#pragma once
// Whether a window can be shown at all. Qt ends the process with a core dump when its platform
// cannot start, so tessplay and tessconv ask first: without a display tessplay says so in one
// line and ends, and tessconv converts on the terminal, or says so when it has no file to convert.

#include <optional>
#include <string>
#include <string_view>

namespace windowkit {

// Where an X display named like ":0", "unix:1.0" or "host:2" listens.
struct XDisplayAddress {
  std::string host;  // empty for the local socket
  int number = 0;
};

// The address of an X display name, or nothing when the name is not one.
std::optional<XDisplayAddress> ParseXDisplay(std::string_view name);

// Qt's own options that choose where the windows go (-platform NAME, -display NAME), as a
// program that hands its command line to Qt may be given them; empty when not given.
struct QtDisplayOptions {
  std::string platform;
  std::string display;
};
QtDisplayOptions QtDisplayOptionsOf(int argc, const char* const* argv);

// True when the windowing system that Qt would use answers: the platform (-platform, else
// QT_QPA_PLATFORM) is one that needs no server, or the X display (-display, else DISPLAY) accepts
// a connection, or (when Qt has its Wayland platform, `waylandPlatform`) the Wayland socket of
// WAYLAND_DISPLAY does.
bool DisplayAvailable(bool waylandPlatform, const QtDisplayOptions& options = {});

// True when Qt's platform plugins in `pluginsPath` hold its Wayland platform: without it Qt falls
// back to X, so a Wayland socket alone is no display.
bool WaylandPlatformIn(const std::string& pluginsPath);

// The one line that says there is no display, for standard error: the program, the X display it
// tried, shown so that nothing in it can steer the terminal, and that it ends.
std::string NoDisplayLine(std::string_view program, const QtDisplayOptions& options = {});

// The address space a window program needs to start and to show its open-file dialog: Qt and
// its plugins, fonts and the dialog's threads take some 220 MB of it on Debian 12 (VmPeak of
// tessplay with its dialog up). Below that, Qt fails in ways of its own (a fatal message, an
// exception nothing catches, a crash) before the program can say anything.
inline constexpr unsigned long long kWindowAddressSpace = 256ull << 20;

// The one line that says the process may not use enough memory to start its window (its address
// space limit, RLIMIT_AS, is below kWindowAddressSpace); nothing when it may.
std::optional<std::string> TooLittleMemoryLine(std::string_view program);

// From here on, a failure to get memory that nothing caught (in the toolkit's own code) ends the
// program with one line on standard error and status 1 instead of an abort; any other uncaught
// exception still aborts. `program` must outlive the process.
void EndOnUncaughtMemoryFailure(const char* program);

}  // namespace windowkit
