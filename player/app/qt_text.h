#pragma once
// The player's texts are UTF-16 already, as Qt's are: handed over without a conversion.

#include <QString>
#include <string_view>

namespace player {

inline QString Qt16(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace player
