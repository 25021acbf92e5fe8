/*
 * Decodes within one call between two pointer changes, so the busy pointer and loading title are
 * set beforehand.
 */
#include "decode_step.h"

#include "script_file.h"
#include "scriptcodec.h"

namespace player {

std::u16string DecodeStep(PlayerWindow& window, std::string_view encoded) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  std::u16string text = scriptfile::DecodeScript(encoded);
  window.SetPointer(Pointer::kDefault);
  return text;
}

}  // namespace player
