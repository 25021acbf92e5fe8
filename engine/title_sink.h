#pragma once
// The one thing the stepping engine needs of a window: somewhere to show the current line.

#include <string_view>

namespace engine {

class TitleSink {
 public:
  virtual ~TitleSink() = default;
  // Replaces the whole title with `title`, which may be empty.
  virtual void SetTitle(std::u16string_view title) = 0;
};

}  // namespace engine
