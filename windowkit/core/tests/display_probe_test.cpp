// Telling a display that answers from one that does not, before Qt would end the process.
#include "windowkit/core/display_probe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace windowkit {
namespace {

TEST(ParseXDisplay, LocalAndRemoteNames) {
  const struct {
    const char* name;
    std::optional<std::pair<std::string, int>> address;
  } cases[] = {
      {":0", std::pair<std::string, int>{"", 0}},
      {":12.1", std::pair<std::string, int>{"", 12}},
      {"unix:3", std::pair<std::string, int>{"", 3}},
      {"localhost:10.0", std::pair<std::string, int>{"localhost", 10}},
      {"tcp/example:2", std::pair<std::string, int>{"example", 2}},
      {"", std::nullopt},
      {"0", std::nullopt},
      {":", std::nullopt},
      {":x", std::nullopt},
      {":1x", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<XDisplayAddress> parsed = ParseXDisplay(c.name);
    ASSERT_EQ(parsed.has_value(), c.address.has_value()) << c.name;
    if (parsed) {
      EXPECT_EQ(parsed->host, c.address->first) << c.name;
      EXPECT_EQ(parsed->number, c.address->second) << c.name;
    }
  }
}

// The environment is the program's; each case sets what it needs and puts it back.
class DisplayEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                           "XDG_RUNTIME_DIR"};
  std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST_F(DisplayEnvironment, NothingSetIsNoDisplay) { EXPECT_FALSE(DisplayAvailable(true)); }

TEST_F(DisplayEnvironment, DisplayThatNobodyServesIsNoDisplay) {
  ::setenv("DISPLAY", ":987", 1);
  ::setenv("WAYLAND_DISPLAY", "no-such-wayland-socket", 1);
  ::setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
  EXPECT_FALSE(DisplayAvailable(true));
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  EXPECT_FALSE(DisplayAvailable(true)) << "naming the X platform does not make a server answer";
}

TEST_F(DisplayEnvironment, PlatformWithoutServerNeedsNone) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_TRUE(DisplayAvailable(false));
}

// A listening Wayland socket counts only where Qt can use it; otherwise Qt would try X and end.
TEST_F(DisplayEnvironment, WaylandSocketCountsOnlyWithQtsWaylandPlatform) {
  std::string folder = "/tmp/tessconv-wayland-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string socketPath = folder + "/wayland-test";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  ::setenv("WAYLAND_DISPLAY", "wayland-test", 1);
  EXPECT_TRUE(DisplayAvailable(true));
  EXPECT_FALSE(DisplayAvailable(false));
  ::close(listener);
  ::unlink(socketPath.c_str());
  ::rmdir(folder.c_str());
}

}  // namespace
// Qt's own -platform and -display on the command line count before the environment: tessplay
// hands its command line to Qt.
TEST_F(DisplayEnvironment, QtsOwnOptionsComeFirst) {
  const char* offscreen[] = {"tessplay", "-platform", "offscreen", "story.tvn"};
  EXPECT_TRUE(DisplayAvailable(false, QtDisplayOptionsOf(4, offscreen)));
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const char* toX[] = {"tessplay", "--platform", "xcb", "-display", ":987"};
  const QtDisplayOptions options = QtDisplayOptionsOf(5, toX);
  EXPECT_EQ(options.display, ":987");
  EXPECT_FALSE(DisplayAvailable(false, options)) << "-platform xcb overrides the environment";
  EXPECT_EQ(NoDisplayLine("tessplay", options),
            "tessplay: no display to show the window on: the X display \":987\" does not answer\n");
  const char* dangling[] = {"tessplay", "-display"};  // an option without its value is no option
  EXPECT_TRUE(QtDisplayOptionsOf(2, dangling).display.empty());
}

// The line names the display the user set, but nothing in it reaches the terminal as a control.
TEST_F(DisplayEnvironment, TheLineIsOneSafeLine) {
  EXPECT_EQ(NoDisplayLine("tessconv"),
            "tessconv: no display to show the window on: DISPLAY is not set\n");
  ::setenv("DISPLAY", "\x1b]2;owned\x07\x1b[2J:5\n", 1);
  const std::string line = NoDisplayLine("tessplay");
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  EXPECT_EQ(line.find('\x07'), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_NE(line.find("^[]2;owned^G^[[2J:5^J"), std::string::npos) << line;
}

}  // namespace windowkit
