#pragma once
// Reading a .tvn as the player reads it: its lines, each followed by CR LF, as the bytes stand in
// the file.

#include <cstddef>
#include <string>
#include <string_view>

namespace storyfiles {

enum class ReadOutcome {
  kRead,          // the whole file
  kNotOpened,     // missing, not accessible, or not an ordinary file
  kFailedMidway,  // only the lines read before the failure
};

// Appends the lines of the file at `path` to `lines`, each followed by CR LF. A line ends at
// CR LF or at a lone CR; a lone LF stays inside its line; a last line without an end is kept.
// Anything but an ordinary file (a folder, a FIFO, a device) fails to open at once, without
// waiting for data. A file too large to hold keeps nothing of itself, as if its first line had
// failed.
ReadOutcome ReadScriptLines(const std::string& path, std::string& lines);

// Turns a file's bytes, arriving in pieces, into its lines each followed by CR LF.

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

}  // namespace storyfiles
