// The player's handlers as its window calls them, on a random .tvn and a random run of keys and
// menu commands: Down, Up, the digits 1 to 5 on the top row and the keypad, Space, and the open
// command, whose dialog now chooses the story and now is cancelled. After each handler the state is
// one the player allows: the default pointer back, the title the start title, "Now Loading..."
// or part of one line of the story, ScriptPos 0 or a place a step may read from, flags 0 or -1.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reading_keys.h"
#include "engine/story_state.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/story_rules.h"
#include "player/core/main_form.h"
#include "player/core/player_window.h"
#include "player/core/script_file.h"

namespace {

class FakeWindow final : public player::PlayerWindow {
 public:
  explicit FakeWindow(std::string path) : m_path(std::move(path)) {}
  void SetTitle(std::u16string_view title) override { m_title = title; }
  bool IsMinimised() const override { return m_minimised; }
  void Minimise() override { m_minimised = true; }
  void Restore() override { m_minimised = false; }
  void SetPointer(player::Pointer pointer) override { m_pointer = pointer; }
  std::optional<std::string> AskOpenFileName(const player::OpenDialogSettings&) override {
    if (m_cancelNext) return std::nullopt;
    return m_path;
  }
  void ShowMessage(std::u16string_view, std::u16string_view) override { ++m_messages; }
  void Exit() override {}
  void ReportOnStandardError(std::string_view) override {}

  std::string m_path;
  std::u16string m_title = std::u16string(player::kStartTitle);
  bool m_minimised = false;
  bool m_cancelNext = false;
  player::Pointer m_pointer = player::Pointer::kDefault;
  int m_messages = 0;
};

// The start title, "Now Loading..." or part of one line of the story.
bool IsShownTitle(const std::u16string& title, const std::u16string& story) {
  if (title == player::kStartTitle || title == player::kLoadingTitle) return true;
  return fuzz::IsTrimmedPartOfALine(title, story);
}

// The story as a file the player can open by name, held in memory.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes) : m_fd(memfd_create("story.tvn", MFD_CLOEXEC)) {
    CHECK(m_fd >= 0);
    CHECK(::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  }
  ~MemoryFile() { ::close(m_fd); }
  std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

 private:
  int m_fd;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::vector<std::uint8_t> keys =
      input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 200));
  const MemoryFile file(input.ConsumeRemainingBytesAsString());

  engine::StoryState state;
  FakeWindow window(file.Path());
  player::MainForm form(state, window);
  form.OpenNamedFile(window.m_path);
  for (std::uint8_t key : keys) {
    window.m_cancelNext = (key & 0x80) != 0;
    const int messages = window.m_messages;
    switch (key % 12) {
      case 0:
      case 1:
      case 2:
      case 3:
        form.Form_KeyDown(engine::kVkDown);
        break;
      case 4:
        form.Form_KeyDown(engine::kVkUp);
        break;
      case 10:
        form.Form_KeyDown(engine::kVkSpace);
        break;
      case 11:
        form.mnuFileOpen_Click();
        // An open ends with a story's first line, or with the one message for an empty text.
        CHECK(state.IsStoryLoaded() || window.m_messages == messages + 1);
        break;
      default: {  // a digit from 1 to 5, on the top row or the keypad
        const std::uint16_t zero = (key & 0x40) != 0 ? engine::kVkNumpad0 : engine::kVkTopRow0;
        form.Form_KeyDown(static_cast<std::uint16_t>(zero + key % 12 - 4));
      }
    }
    CHECK(window.m_pointer == player::Pointer::kDefault);
    CHECK(IsShownTitle(window.m_title, state.ScriptText.Text()));
    fuzz::CheckPlaceAndFlags(state);
  }
  return 0;
}
