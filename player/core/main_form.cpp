#include "player/core/main_form.h"

#include "player/core/decode_step.h"
#include "player/core/script_file.h"
#include "player/engine/reading_keys.h"
#include "storyfiles/story_name.h"

namespace player {

void MainForm::Form_KeyDown(std::uint16_t keyCode) {
  const engine::KeyAction key = engine::ActionOf(keyCode, m_state);
  if (m_reading.Apply(key)) return;
  if (key.action == engine::Action::kHide && !m_window.IsMinimised()) m_window.Minimise();
  if (key.action == engine::Action::kOpen) mnuFileOpen_Click();
}

void MainForm::mnuFileOpen_Click() {
  m_state.ScriptPos = 1;
  std::string encoded = ReadScriptFile(m_window, m_state);
  ShowStory(std::move(encoded));
}

void MainForm::OpenNamedFile(const std::string& path) {
  m_state.ScriptPos = 1;
  if (!storyfiles::IsStoryTextName(path)) {
    ShowStory(ReadScriptFileNamed(path, m_window, m_state));
    return;
  }
  // A story text opens as the .tvn that tessconv would make of it; why it did not goes to the
  // terminal, since the box says only that it did not.
  std::string failure;
  std::string encoded = ReadStoryTextNamed(path, m_window, m_state, failure);
  if (!failure.empty()) m_window.ReportOnStandardError(failure);
  ShowStory(std::move(encoded));
}

void MainForm::ShowStory(std::string encoded) {
  // The previous story is gone from here on, whether or not the new one loads, and its memory
  // with it: only the new story and its .tvn are held while it decodes, and only the story after.
  m_state.ScriptText.clear();
  m_state.ScriptText.shrink_to_fit();
  m_state.ScriptText = DecodeStep(m_window, encoded);
  encoded.clear();
  encoded.shrink_to_fit();
  if (m_state.IsStoryLoaded()) {
    m_reading.Open(kLoadingTitle);
  } else {
    m_reading.Forget();
    m_window.ShowMessage(kOpenFailedText, kOpenFailedTitle);
  }
}

void MainForm::mnuFileClose_Click() { m_window.Exit(); }

void MainForm::mnuHelpVer_Click() { m_window.ShowMessage(kAboutText, kProgramName); }

}  // namespace player
