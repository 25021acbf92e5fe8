#include "player/core/decode_step.h"

#include "player/core/script_file.h"
#include "scriptfile/scriptcodec.h"

namespace player {

std::u16string DecodeStep(PlayerWindow& window, std::string_view encoded) {
  window.SetPointer(Pointer::kBusy);
  window.SetTitle(kLoadingTitle);
  std::u16string text = scriptfile::DecodeScript(encoded);
  window.SetPointer(Pointer::kDefault);
  return text;
}

}  // namespace player
