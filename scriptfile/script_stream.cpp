#include "scriptfile/script_stream.h"

#include <algorithm>
#include <string>

#include "scriptfile/ordered_pieces.h"

namespace scriptfile {
namespace {

// Decoding of one piece in one of the two kinds of output.
struct UnitsDecoding {
  using Char = char16_t;
  static std::size_t Room(std::size_t bytes) { return DecodedUnitsAtMost(bytes); }
  static Char* Decode(std::string_view encoded, Char* out) {
    return DecodeScriptInto(encoded, out);
  }
};
struct BytesDecoding {
  using Char = char;
  TextForm form;
  static std::size_t Room(std::size_t bytes) { return DecodedBytesAtMost(bytes); }
  Char* Decode(std::string_view encoded, Char* out) const {
    return DecodeScriptInto(encoded, form, out);
  }
};

// One piece on its way: its encoded bytes, cut just after a separator, and its decoded text.
template <class Char>
struct Piece {
  std::string encoded;
  std::basic_string<Char> decoded;
  std::size_t decodedSize = 0;
};

template <class Decoding>
class Decoder {
 public:
  using Char = typename Decoding::Char;
  using Take = std::function<bool(std::basic_string_view<Char>)>;

  Decoder(const ReadEncoded& read, Decoding decoding, const Take& take, std::size_t pieceBytes)
      : m_read(read),
        m_take(take),
        m_piece(std::max<std::size_t>(pieceBytes, 1)),
        m_pieces([decoding](Piece<Char>& piece) {
          piece.decodedSize = static_cast<std::size_t>(
              decoding.Decode(piece.encoded, piece.decoded.data()) - piece.decoded.data());
        }) {}

  StreamEnd Run() {
    std::string carried;  // the bytes behind the last separator, the start of the next piece
    bool readFailed = false;
    const PiecesEnd end = m_pieces.Run(
        [&](Piece<Char>& piece, bool& last) {
          piece.encoded.swap(carried);
          carried.clear();
          std::size_t cut = 0;
          if (!Fill(piece.encoded, last, cut)) {
            readFailed = true;
            return false;
          }
          // What follows the piece's last separator waits for the next piece.
          carried.assign(piece.encoded, cut);
          piece.encoded.resize(cut);
          piece.decoded.resize(Decoding::Room(piece.encoded.size()));
          return true;
        },
        [this](Piece<Char>& piece) {
          return m_take(std::basic_string_view<Char>(piece.decoded.data(), piece.decodedSize));
        });
    if (end == PiecesEnd::kTakeFailed) return StreamEnd::kTakeFailed;
    return readFailed ? StreamEnd::kReadFailed : StreamEnd::kDecoded;
  }

 private:
  // Reads on behind what `encoded` holds until it holds a piece's worth and a separator, or the
  // text has ended; false when reading failed. `cut` is where the piece ends: just after its last
  // separator, or at its end once the text has ended. Each byte is searched for a separator once,
  // so a token longer than many pieces costs its bytes, not their square.
  bool Fill(std::string& encoded, bool& atEnd, std::size_t& cut) {
    std::size_t filled = encoded.size();
    std::size_t searched = 0;  // the bytes before it hold no separator
    std::size_t wanted = std::max(m_piece, filled + m_piece / 2);
    encoded.resize(wanted);
    for (;;) {
      if (filled == wanted) {
        const std::size_t last =
            LastSeparator(std::string_view(encoded).substr(searched, filled - searched));
        if (last != std::string::npos) {
          cut = searched + last + 1;
          return true;
        }
        searched = filled;
        wanted = filled + m_piece;  // a token longer than a piece: on until it ends
        encoded.resize(wanted);
      }
      const std::ptrdiff_t got = m_read(encoded.data() + filled, wanted - filled);
      if (got <= 0) {
        encoded.resize(filled);
        atEnd = got == 0;
        cut = filled;
        return got == 0;
      }
      filled += static_cast<std::size_t>(got);
    }
  }

  static std::size_t LastSeparator(std::string_view encoded) {
    for (std::size_t i = encoded.size(); i > 0; --i) {
      if (IsSeparator(encoded[i - 1])) return i - 1;
    }
    return std::string::npos;
  }

  const ReadEncoded& m_read;
  const Take& m_take;
  const std::size_t m_piece;
  OrderedPieces<Piece<Char>> m_pieces;
};

}  // namespace

StreamEnd DecodeStream(const ReadEncoded& read, const TakeUnits& take, std::size_t pieceBytes) {
  return Decoder<UnitsDecoding>(read, UnitsDecoding{}, take, pieceBytes).Run();
}

StreamEnd DecodeStream(const ReadEncoded& read, TextForm form, const TakeBytes& take,
                       std::size_t pieceBytes) {
  return Decoder<BytesDecoding>(read, BytesDecoding{form}, take, pieceBytes).Run();
}

}  // namespace scriptfile
