#include "storyfiles/story_input.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "scriptfile/codepage932.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_name.h"
#include "storyfiles/story_text.h"

namespace storyfiles {

namespace {

int ReadPieces(int fd, std::size_t size, std::u16string& script) {
  // A character takes two bytes at the least ("0 "), so this is room enough; only what is
  // written of it is ever touched.
  script.reserve(size / 2 + 1);
  // Tokens never span two pieces: each piece is decoded up to its last separator, and what
  // follows it waits for the next one. Decoding the pieces gives what decoding the whole does.
  std::string pending;
  std::string piece(std::size_t{1} << 20, '\0');
  for (;;) {
    const ssize_t got = ::read(fd, piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    const std::string_view bytes(piece.data(), static_cast<std::size_t>(got));
    // Only the new bytes are searched, so a file without a separator is still read in one pass.
    const std::size_t cut = bytes.find_last_of(" \r\n");
    if (cut == std::string_view::npos) {
      pending.append(bytes);
      continue;
    }
    pending.append(bytes.substr(0, cut + 1));
    script += scriptfile::DecodeScript(pending);
    pending.assign(bytes.substr(cut + 1));
  }
  script += scriptfile::DecodeScript(pending);
  return 0;
}

}  // namespace

int ReadScriptOfEncoded(const std::string& path, std::u16string& script, FileIdentity* identity) {
  script.clear();
  OpenedFile file;
  if (const FileResult opened = OpenOrdinaryFile(path, file); !opened) return opened.error;
  if (identity != nullptr) *identity = file.identity;
  int error = 0;
  try {
    error = ReadPieces(file.fd.get(), file.size, script);
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  } catch (const std::length_error&) {
    error = ENOMEM;
  }
  if (const int closed = file.fd.Close(); closed != 0 && error == 0) error = closed;
  if (error != 0) {
    script.clear();
    script.shrink_to_fit();
  }
  return error;
}

namespace {

// The lines are views into the characters, and a short story's characters lie inside the string
// object itself: a StoryText is filled where it stays, never moved once filled.
void FillStoryText(std::string_view fileBytes, StoryText& story) {
  story.characters = DecodeStoryText(fileBytes);
  story.lines = SplitStoryLines(story.characters);
  story.script.reserve(story.characters.size() + 2 * story.lines.size());
  for (const std::u16string_view line : story.lines) {
    // Each character through its code and back, as encoding and decoding would take it; a
    // character beyond U+FFFF is one "?", as the encoder writes it.
    for (std::size_t i = 0; i < line.size(); ++i) {
      story.script += scriptfile::CharOf(scriptfile::CodeAt(line, i));
    }
    story.script += u"\r\n";
  }
}

}  // namespace

StoryText ReadStoryText(std::string_view fileBytes) {
  StoryText story;
  FillStoryText(fileBytes, story);
  return story;  // returned in place
}

std::size_t FirstLineTooLong(const StoryText& story) {
  for (std::size_t i = 0; i < story.lines.size(); ++i) {
    if (story.lines[i].size() > scriptfile::kLongestLine) return i + 1;
  }
  return 0;
}

int ReadStoryFile(const std::string& path, StoryText& story) {
  story = {};
  if (IsScriptName(path)) return ReadScriptOfEncoded(path, story.script);
  std::string bytes;
  if (const FileResult read = ReadWholeFile(path, bytes); !read) {
    return read.error;
  }
  FillStoryText(bytes, story);
  return 0;
}

}  // namespace storyfiles
