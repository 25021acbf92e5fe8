#include "storyfiles/story_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "scriptfile/codepage932.h"
#include "scriptfile/script_stream.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_name.h"
#include "storyfiles/story_text.h"
#include "storyfiles/system_calls.h"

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

namespace {

// The story text of an opened file, read a piece at a time into the script.
class StoryScriptReader {
 public:
  StoryScriptReader(OpenedFile& file, std::size_t pieceBytes)
      : m_file(file), m_piece(pieceBytes, '\0') {}

  int Read(StoryScript& story, ScriptFor purpose) {
    // The form first: what the first piece settles (a CR and a code page 932 character, most
    // often in the first line) is read on from there; anything else from the start once more.
    StoryTextFormPieces form;
    std::size_t first = 0;
    if (!Fill(first)) return m_error;
    form.Add(Piece(first));
    bool whole = first < m_piece.size();
    bool again = false;
    std::uint64_t offset = first;
    while (!whole && !form.Settled()) {
      std::size_t got = 0;
      if (!Fill(got, offset)) return m_error;
      form.Add(Piece(got));
      offset += got;
      whole = got < m_piece.size();
      again = true;
    }
    // Room for every unit the text can give; the pages that stay unused are never touched.
    story.script.reserve(2 * std::max<std::size_t>(m_file.size, offset) + 2);
    StoryScriptPieces script(form.Form(), story.script,
                             purpose == ScriptFor::kChecking ? &story.changes : nullptr);
    bool fits = true;
    if (again) {
      for (offset = 0;;) {
        std::size_t got = 0;
        if (!Fill(got, offset)) return m_error;
        offset += got;
        if (fits) fits = script.Add(Piece(got));
        if (got < m_piece.size()) break;
      }
    } else {
      fits = script.Add(Piece(first));
      for (std::size_t got = first; got == m_piece.size();) {
        if (!Fill(got)) return m_error;
        if (fits) fits = script.Add(Piece(got));
      }
    }
    // Read to its end even past a line too long, so that a file that cannot be read is told so
    // first, as when it is read whole.
    if (fits) fits = script.End();
    if (!fits) story.script = {};
    story.longLine = script.LongLine();
    if (const FileResult unchanged = CheckUnchanged(m_file); !unchanged) return unchanged.error;
    return 0;
  }

 private:
  std::string_view Piece(std::size_t size) const { return {m_piece.data(), size}; }

  // Fills the piece from where the file's descriptor stands, or from `offset`, up to its end;
  // `got` is told how much. False when reading failed (m_error then tells why).
  bool Fill(std::size_t& got, std::uint64_t offset = kSequential) {
    got = 0;
    while (got < m_piece.size()) {
      const ssize_t read =
          offset == kSequential
              ? Sys().read(m_file.fd.get(), m_piece.data() + got, m_piece.size() - got)
              : Sys().pread(m_file.fd.get(), m_piece.data() + got, m_piece.size() - got,
                            static_cast<off_t>(offset + got));
      if (read < 0) {
        if (errno == EINTR) continue;
        m_error = errno;
        return false;
      }
      if (read == 0) break;
      got += static_cast<std::size_t>(read);
    }
    return true;
  }

  static constexpr std::uint64_t kSequential = ~std::uint64_t{0};

  OpenedFile& m_file;
  std::string m_piece;
  int m_error = 0;
};

}  // namespace

int ReadStoryScript(const std::string& path, StoryScript& story, ScriptFor purpose,
                    FileIdentity* identity, std::size_t pieceBytes) {
  story = {};
  OpenedFile file;
  if (const FileResult opened = OpenOrdinaryFile(path, file); !opened) return opened.error;
  if (identity != nullptr) *identity = file.identity;
  int error = 0;
  try {
    error = StoryScriptReader(file, std::max<std::size_t>(pieceBytes, 1)).Read(story, purpose);
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  } catch (const std::length_error&) {
    error = ENOMEM;
  }
  if (error == 0) error = file.fd.Close();
  if (error != 0) story = {};
  return error;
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
