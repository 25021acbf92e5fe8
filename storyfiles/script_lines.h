#pragma once
// Turns a file's bytes, arriving in pieces, into its lines each followed by CR LF.

#include <cstddef>
#include <string>
#include <string_view>

namespace player {

class LineJoiner {
 public:
  // Appends to `out`, which may already hold text.
  explicit LineJoiner(std::string& out) : m_out(out), m_completeUpTo(out.size()) {}

  void Append(std::string_view bytes);
  // The end of the file: ends a last line that had no line end of its own.
  void Finish();
  // Reading failed: keeps only the lines that had ended.
  void DropUnfinishedLine();

 private:
  std::string& m_out;
  std::size_t m_completeUpTo;
  // The last byte was a CR, so an LF that comes next belongs to that line end.
  bool m_afterCr = false;
};

}  // namespace player
