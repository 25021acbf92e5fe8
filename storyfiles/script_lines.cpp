/*
 * Reads an ordinary file piece by piece and appends its text to the caller's string with CR LF
 * line ends. Each piece goes through a LineJoiner, which marks where the last ended line stops.
 * Finish or DropUnfinishedLine then settles what lies past that mark.
 */
#include "storyfiles/script_lines.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "storyfiles/story_files.h"

namespace storyfiles {
namespace {

ReadOutcome ReadLines(int fd, std::size_t sizeHint, std::string& lines) {
  LineJoiner joiner(lines);
  // The file's bytes go straight into the result, a piece at a time: one copy of the story.
  lines.reserve(lines.size() + sizeHint + 2);
  std::array<char, std::size_t{64} * 1024> piece;
  for (;;) {
    const ssize_t got = ::read(fd, piece.data(), piece.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      joiner.DropUnfinishedLine();
      return ReadOutcome::kFailedMidway;
    }
    joiner.Append(std::string_view(piece.data(), static_cast<std::size_t>(got)));
  }
  joiner.Finish();
  return ReadOutcome::kRead;
}

}  // namespace

ReadOutcome ReadScriptLines(const std::string& path, std::string& lines) {
  OpenedFile file;
  if (!OpenOrdinaryFile(path, file)) return ReadOutcome::kNotOpened;
  const std::size_t start = lines.size();
  try {
    return ReadLines(file.fd.get(), file.size, lines);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Out of memory: cuts back to the caller's earlier text, dropping even the lines already ended.
  lines.resize(start);
  lines.shrink_to_fit();
  return ReadOutcome::kFailedMidway;
}

void LineJoiner::Append(std::string_view bytes) {
  // A CR LF split between pieces: after "a\r", the "\n" opening "\nb" is skipped, since CR LF was
  // already written. An empty piece leaves the flag set.
  if (m_afterCr && !bytes.empty()) {
    m_afterCr = false;
    if (bytes.front() == '\n') bytes.remove_prefix(1);
  }
  while (!bytes.empty()) {
    const std::size_t cr = bytes.find('\r');
    if (cr == std::string_view::npos) {
      m_out.append(bytes);
      return;
    }
    m_out.append(bytes.substr(0, cr)).append("\r\n");
    m_completeUpTo = m_out.size();
    bytes.remove_prefix(cr + 1);
    if (bytes.empty()) {
      m_afterCr = true;
    } else if (bytes.front() == '\n') {
      bytes.remove_prefix(1);
    }
  }
}

void LineJoiner::Finish() {
  // Adds nothing for an empty file or one whose last line has ended.
  if (m_out.size() > m_completeUpTo) {
    m_out.append("\r\n");
    m_completeUpTo = m_out.size();
  }
}

void LineJoiner::DropUnfinishedLine() { m_out.resize(m_completeUpTo); }

}  // namespace storyfiles
