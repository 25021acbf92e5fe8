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

int ReadScriptOfEncoded(const std::string& path, std::u16string& script, FileIdentity* identity,
                        std::size_t pieceBytes) {
  script.clear();
  OpenedFile file;
  if (const FileResult opened = OpenOrdinaryFile(path, file); !opened) return opened.error;
  if (identity != nullptr) *identity = file.identity;
  const int error = DecodeFile(file, [&](const scriptfile::ReadEncoded& read) {
    // Room enough for every character the file can hold; only what is written of it is ever
    // touched, so the script takes two bytes a character and no more.
    script.reserve(scriptfile::DecodedUnitsAtMost(file.size));
    scriptfile::DecodeStream(
        read,
        [&script](std::u16string_view units) {
          script.append(units);
          return true;
        },
        pieceBytes);
  });
  // The room left unused was never touched and takes no memory, but an empty script (a file
  // that is no .tvn) gives all of it back.
  if (error != 0) script.clear();
  if (script.empty()) script.shrink_to_fit();
  return error;
}

int DecodeEncodedFile(const std::string& path, scriptfile::TextForm form,
                      const scriptfile::TakeBytes& take, const std::function<bool()>& ready) {
  OpenedFile file;
  if (const FileResult opened = OpenOrdinaryFile(path, file); !opened) return opened.error;
  if (ready && !ready()) return 0;
  return DecodeFile(file, [&](const scriptfile::ReadEncoded& read) {
    scriptfile::DecodeStream(read, form, take);
  });
}

std::size_t FirstForeignByte(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char byte = bytes[at];
    if ((byte < '0' || byte > '9') && byte != '-' && byte != ' ' && byte != '\r' && byte != '\n') {
      return at;
    }
  }
  return std::string_view::npos;
}

int CheckEncodedStart(const std::string& path) {
  OpenedFile file;
  if (const FileResult opened = OpenOrdinaryFile(path, file); !opened) return opened.error;
  std::string head(kEncodedProbe, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t read = ::read(file.fd.get(), head.data() + got, head.size() - got);
    if (read == 0) break;
    if (read < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    got += static_cast<std::size_t>(read);
  }
  head.resize(got);
  return FirstForeignByte(head) == std::string_view::npos ? 0 : kNotEncoded;
}

namespace {

void FillStoryText(std::string_view fileBytes, StoryText& story) {
  story.characters = DecodeStoryText(fileBytes);
  const std::u16string_view text = story.characters;
  const LineEnds ends = LineEndsOf(text);
  // Each line end becomes a CR LF, one character more at the most: the lines are counted first,
  // so that the script never grows by copying.
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) NextStoryLine(text, start, ends);
  story.script.reserve(text.size() + lines + 2);
  for (std::size_t start = 0; start < text.size();) {
    const std::u16string_view line = NextStoryLine(text, start, ends);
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
  const std::u16string_view text = story.characters;
  const LineEnds ends = LineEndsOf(text);
  std::size_t number = 1;
  for (std::size_t start = 0; start < text.size(); ++number) {
    if (NextStoryLine(text, start, ends).size() > scriptfile::kLongestLine) return number;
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
