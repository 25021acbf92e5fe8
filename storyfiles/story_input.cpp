#include "storyfiles/story_input.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "scriptfile/codepage932.h"
#include "scriptfile/script_stream.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_name.h"
#include "storyfiles/story_text.h"

namespace storyfiles {

namespace {

// Decodes the opened file through `decode` (a scriptfile::DecodeStream with its taker), then
// closes it; returns 0 or the errno value that stopped the reading.
template <class Decode>
int DecodeFile(OpenedFile& file, const Decode& decode) {
  int error = 0;
  const int fd = file.fd.get();
  const scriptfile::ReadEncoded read = [fd, &error](char* buffer, std::size_t room) {
    for (;;) {
      const ssize_t got = ::read(fd, buffer, room);
      if (got >= 0) return static_cast<std::ptrdiff_t>(got);
      if (errno != EINTR) {
        error = errno;
        return std::ptrdiff_t{-1};
      }
    }
  };
  try {
    decode(read);
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  } catch (const std::length_error&) {
    error = ENOMEM;
  }
  if (const int closed = file.fd.Close(); closed != 0 && error == 0) error = closed;
  return error;
}

}  // namespace

int ReadScriptOfEncoded(const std::string& path, std::u16string& script, FileIdentity* identity) {
  script.clear();
  OpenedFile file;
  if (const FileResult opened = OpenOrdinaryFile(path, file); !opened) return opened.error;
  if (identity != nullptr) *identity = file.identity;
  const int error = DecodeFile(file, [&](const scriptfile::ReadEncoded& read) {
    // Room enough for every character the file can hold; only what is written of it is ever
    // touched, so the script takes two bytes a character and no more.
    script.reserve(scriptfile::DecodedUnitsAtMost(file.size));
    scriptfile::DecodeStream(read, [&script](std::u16string_view units) {
      script.append(units);
      return true;
    });
  });
  if (error != 0) {
    script.clear();
    script.shrink_to_fit();
  }
  return error;
}

int DecodeEncodedFile(const std::string& path, scriptfile::TextForm form,
                      const scriptfile::TakeBytes& take) {
  OpenedFile file;
  if (const FileResult opened = OpenOrdinaryFile(path, file); !opened) return opened.error;
  return DecodeFile(file, [&](const scriptfile::ReadEncoded& read) {
    scriptfile::DecodeStream(read, form, take);
  });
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
