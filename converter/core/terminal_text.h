#pragma once
// Text for the terminal. A file name is whatever the file system holds and may carry ESC, other
// control characters or bidi overrides that a terminal would act on, so every name that the
// converter prints on a terminal goes through here first.
//
// C0 controls (TAB, CR and LF included) and DEL are shown in caret notation (ESC as ^[, DEL as
// ^?); C1 controls, the bidi embedding, override and isolate controls, the line and paragraph
// separators and malformed UTF-8 bytes are shown as U+FFFD.

#include <string>
#include <string_view>

namespace storyconvert {

// UTF-8 of `bytes` (which should be UTF-8) with everything a terminal could act on made harmless.
std::string TerminalSafe(std::string_view bytes);

}  // namespace storyconvert
