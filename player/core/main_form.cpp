#include "player/core/main_form.h"

#include <new>
#include <optional>
#include <stdexcept>

#include "engine/reading_keys.h"
#include "player/core/decode_step.h"
#include "player/core/script_file.h"
#include "storyfiles/story_name.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/translation/translation.h"

namespace player {

template <class Handler>
void MainForm::RunToItsEnd(Handler&& handler) {
  try {
    handler();
    return;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  DropStoryForMemory();
}

void MainForm::DropStoryForMemory() noexcept {
  // What the failed step held is gone with the unwinding; the story goes too, so that the
  // memory is there again for the message and for the next story.
  m_state.ScriptText.clear();
  m_state.ScriptText.shrink_to_fit();
  m_state.ChoiceList.clear();
  try {
    m_reading.Forget();
    m_window.SetPointer(Pointer::kDefault);
    m_window.ShowMessage(kOpenFailedText, kOpenFailedTitle);
  } catch (...) {
    // Not even the message fits: the player goes on without it.
  }
}

// Every handler runs inside one, made first: when the handler ends (its Modal too), whatever it
// did, a step, an open, a box held up past the time, the window hidden or shown, the window is
// told when --auto's next Down is due. So no handler, and no kind of step, can leave the timer
// set for a time gone by or stopped while one is due.
class MainForm::Handling {
 public:
  explicit Handling(MainForm& form) : m_form(form) {}
  ~Handling() {
    if (m_form.m_autoDue) m_form.m_autoDue(m_form.NextAutoStep());
  }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

 private:
  MainForm& m_form;
};

void MainForm::Form_KeyDown(std::uint16_t keyCode) {
  const Handling handling(*this);
  RunToItsEnd([this, keyCode] {
    const engine::KeyAction key = engine::ActionOf(keyCode, m_state);
    if (m_reading.Apply(key)) {
      Moved();
      return;
    }
    if (key.action == engine::Action::kHide && !m_window.IsMinimised()) m_window.Minimise();
    if (key.action == engine::Action::kOpen) mnuFileOpen_Click();
  });
}

// While a handler shows a modal dialog or box, the window's events still come (the box's own
// loop runs them), but nothing may read on by itself meanwhile: the open command is halfway
// between two stories.
class MainForm::Modal {
 public:
  explicit Modal(MainForm& form) : m_form(form) { ++m_form.m_modal; }
  ~Modal() { --m_form.m_modal; }
  Modal(const Modal&) = delete;
  Modal& operator=(const Modal&) = delete;

 private:
  MainForm& m_form;
};

void MainForm::mnuFileOpen_Click() {
  const Handling handling(*this);
  const Modal modal(*this);
  RunToItsEnd([this] {
    m_state.ScriptPos = 1;
    const std::optional<std::string> path =
        m_window.AskOpenFileName(m_books ? kOpenBookDialog : kOpenStoryDialog);
    if (!path) {
      // Cancelled: nothing read, an empty text decoded.
      ForgetStory();
      m_state.ScriptText = DecodeStep(m_window, std::string_view());
      ShowLoaded(std::string());
      return;
    }
    if (m_books) {
      ShowStoryText(*path, true);
    } else {
      ShowScript(*path);
    }
  });
}

void MainForm::ForgetStory() {
  m_state.ScriptText.clear();
  m_state.ScriptText.shrink_to_fit();
}

void MainForm::ShowScript(const std::string& path) {
  ForgetStory();
  m_state.ScriptText = DecodeStep(m_window, ReadScriptFileDecoded(path, m_window, m_state));
  ShowLoaded(path);
}

void MainForm::OpenNamedFile(const std::string& path) {
  const Handling handling(*this);
  const Modal modal(*this);
  RunToItsEnd([this, &path] {
    m_state.ScriptPos = 1;
    if (m_books || storyfiles::IsStoryTextName(path)) {
      ShowStoryText(path, m_books);
    } else {
      ShowScript(path);
    }
  });
}

void MainForm::ShowStoryText(const std::string& path, bool book) {
  // A story text opens as the .tvn that tessconv would make of it, a book as the story text made
  // of it would; why it did not goes to the terminal, since the box says only that it did not.
  ForgetStory();
  std::string failure;
  std::u16string script = book ? ReadBookNamed(path, m_window, m_state, failure)
                               : ReadStoryTextNamed(path, m_window, m_state, failure);
  if (!failure.empty()) m_window.ReportOnStandardError(failure);
  m_state.ScriptText = DecodeStep(m_window, std::move(script));
  ShowLoaded(path);
}

void MainForm::ShowLoaded(const std::string& path) {
  if (m_watch && path != m_watched) {
    m_watched = path;
    m_watch(path);
  }
  if (!m_state.IsStoryLoaded()) {
    m_reading.Forget();
    m_window.ShowMessage(kOpenFailedText, kOpenFailedTitle);
    return;
  }
  if (!place::Resume(m_keeper, m_reading, m_state, path, kLoadingTitle)) {
    m_reading.Open(kLoadingTitle);
  }
  Moved();
}

bool MainForm::StoryChanged() {
  if (m_modal > 0) return false;
  if (m_watched.empty()) return true;
  const Handling handling(*this);
  RunToItsEnd([this] {
    std::string failure;
    std::u16string script = ReadStoryAgain(m_watched, m_books, failure);
    if (!failure.empty()) {
      m_window.ReportOnStandardError(failure);
      return;
    }
    if (!m_state.IsStoryLoaded()) {
      // As the open command would have shown it, had the text been readable then.
      m_state.ScriptText = std::move(script);
      m_state.ScriptPos = 1;
      m_state.FlagA = m_state.FlagB = m_state.FlagC = engine::kFlagOff;
      ShowLoaded(m_watched);
      return;
    }
    m_state.ScriptText = std::move(script);
    if (m_keeper) m_keeper->Changed(m_state.ScriptText);
    const engine::StepTrail& way = m_reading.Trail();
    if (way.Lost()) {
      m_window.ReportOnStandardError(
          terminaltext::TerminalSafeBytes(m_watched) + ": " +
          tessivel::Tr("the steps taken are too many to take again: read from its beginning"));
    }
    m_reading.Replay(way, kLoadingTitle);
    Moved();
  });
  return true;
}

void MainForm::Moved() {
  if (m_keeper) m_keeper->Stepped(m_state, m_reading.Title(), &m_reading.Trail());
  if (m_auto) m_auto->Restart(m_now());
}

void MainForm::ReadOnByItself(std::chrono::milliseconds interval, std::function<SteadyTime()> now,
                              std::function<void(std::optional<SteadyTime>)> due) {
  const Handling handling(*this);
  m_now = std::move(now);
  m_autoDue = std::move(due);
  m_auto.emplace(interval);
  m_auto->Restart(m_now());
}

std::optional<SteadyTime> MainForm::NextAutoStep() const {
  return m_auto && m_modal == 0 ? m_auto->Due(m_state) : std::nullopt;
}

void MainForm::AutoStep() {
  const Handling handling(*this);
  const std::optional<SteadyTime> due = NextAutoStep();
  if (!due || m_now() < *due) return;
  RunToItsEnd([this] {
    m_reading.Step();
    Moved();
  });
}

void MainForm::WindowHidden(bool hidden) {
  const Handling handling(*this);
  if (m_auto) m_auto->SetHidden(hidden, m_now());
}

void MainForm::HideKey() {
  const Handling handling(*this);
  if (m_window.IsMinimised()) {
    m_window.Restore();
  } else {
    m_window.Minimise();
  }
}

void MainForm::mnuFileClose_Click() {
  const Handling handling(*this);
  m_window.Exit();
}

void MainForm::mnuHelpVer_Click() {
  const Handling handling(*this);
  const Modal modal(*this);
  m_window.ShowMessage(kAboutText, kProgramName);
}

}  // namespace player
