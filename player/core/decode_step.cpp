/*
 * Puts the same busy pointer and loading title around a story's text, whether it is decoded here
 * or only moved through.
 */
#include "player/core/decode_step.h"

#include <utility>

#include "player/core/script_file.h"
#include "scriptfile/scriptcodec.h"

namespace player {

namespace {

template <class Decode>
std::u16string WithFeedback(PlayerWindow& window, const Decode& decode) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  std::u16string text = decode();
  // Skipped when decode() throws; for a lack of memory, MainForm::DropStoryForMemory puts the
  // pointer back.
  window.SetPointer(Pointer::kDefault);
  return text;
}

}  // namespace

std::u16string DecodeStep(PlayerWindow& window, std::string_view encoded) {
  return WithFeedback(window, [encoded] { return scriptfile::DecodeScript(encoded); });
}

std::u16string DecodeStep(PlayerWindow& window, std::u16string decoded) {
  return WithFeedback(window, [&decoded] { return std::move(decoded); });
}

}  // namespace player
