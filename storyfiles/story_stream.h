#pragma once
// Encoding a story text as it is read, a piece at a time, in a few megabytes whatever the size of
// the story: the same .tvn text as EncodeStory of the whole file, byte for byte.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "storyfiles/story_files.h"

namespace storyfiles {

// Fills up to `room` bytes at `buffer` with the story's bytes from `offset` on; returns how many,
// 0 at its end, or -1 when reading failed (the reason is the caller's to keep).
using ReadStoryAt =
    std::function<std::ptrdiff_t(std::uint64_t offset, char* buffer, std::size_t room)>;

struct StreamedStory {
  enum class Outcome {
    kEncoded,      // all of it handed to `write`
    kLineTooLong,  // nothing handed to `write`; `longLine` is the first line too long
    kReadFailed,   // `read` returned -1
    kStopped,      // `ready` or `write` returned false
    kChanged,      // the second reading did not read what the first did: the text changed
                   // between them, so what was handed to `write` is of neither version
  };
  Outcome outcome = Outcome::kEncoded;
  std::size_t longLine = 0;  // 1-based, as EncodedStory::longLine
};

// A quarter megabyte of the story a piece: the pieces in flight, each with its tokens (some
// seven bytes a character), stay a few megabytes, and the first is written soon.
inline constexpr std::size_t kStoryPiece = std::size_t{1} << 18;

// Encodes the story that `read` gives, reading it twice from its start. The first reading
// decides what DecodeStoryText decides of the whole file (UTF-8 or code page 932, the line ends)
// and finds the first line too long to encode: then nothing is handed on, and `ready` is never
// called. Otherwise `ready` is called once (where the caller opens its output), and the second
// reading hands the .tvn text to `write` a piece at a time, in order: together exactly what
// EncodeStory gives of the whole file. The second reading reads the byte-order mark again too,
// and ends in kChanged unless it read as many bytes as the first, with the same hash, and found
// no line too long, which it cannot otherwise: the caller then keeps nothing it was handed.
StreamedStory EncodeStoryStream(const ReadStoryAt& read, const std::function<bool()>& ready,
                                const std::function<bool(std::string_view)>& write,
                                std::size_t pieceBytes = kStoryPiece);

// EncodeStoryStream of an opened ordinary file, read where it stands (the descriptor's offset is
// not used); `readError` is told the errno value of a read that failed. A file whose size or
// modification time is no longer what it was when it was opened (CheckUnchanged) ends in
// kChanged too, with `readError` kChangedWhileRead.
StreamedStory EncodeStoryFile(const OpenedFile& file, const std::function<bool()>& ready,
                              const std::function<bool(std::string_view)>& write, int& readError);

}  // namespace storyfiles
