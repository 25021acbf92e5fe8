#pragma once
// Decoding a .tvn as it is read: a piece at a time, helper threads decoding the pieces while the
// caller's thread reads the next ones and takes the decoded ones in order, so that a story of
// any size is decoded in a few megabytes and a fraction of one thread's time.

#include <cstddef>
#include <functional>
#include <string_view>

#include "scriptfile/scriptcodec.h"

namespace scriptfile {

// Fills up to `room` bytes at `buffer` with the next bytes of the encoded text; returns how many,
// 0 at its end, or -1 when reading failed (the reason is the caller's to keep).
using ReadEncoded = std::function<std::ptrdiff_t(char* buffer, std::size_t room)>;
// Takes the next piece of the decoded text; returns false to stop the decoding.
using TakeBytes = std::function<bool(std::string_view bytes)>;
using TakeUnits = std::function<bool(std::u16string_view units)>;

enum class StreamEnd {
  kDecoded,     // read to its end, and all of it taken
  kReadFailed,  // `read` returned -1; what was taken before stays taken
  kTakeFailed,  // `take` returned false
};

// Reads the encoded text through `read` to its end and hands DecodeScript's result to `take` in
// pieces, in order: together they are exactly what decoding the whole text gives. `take` and
// `read` run on the calling thread only. Helper threads, which block every signal, are started
// only for a text of more than one piece.
// `pieceBytes` is how much of the text a piece holds: a megabyte, large enough that handing a
// piece over costs nothing beside decoding it, small enough that the few in flight stay a few
// megabytes (the tests make it small).
inline constexpr std::size_t kStreamPiece = std::size_t{1} << 20;
StreamEnd DecodeStream(const ReadEncoded& read, const TakeUnits& take,
                       std::size_t pieceBytes = kStreamPiece);
StreamEnd DecodeStream(const ReadEncoded& read, TextForm form, const TakeBytes& take,
                       std::size_t pieceBytes = kStreamPiece);

}  // namespace scriptfile
