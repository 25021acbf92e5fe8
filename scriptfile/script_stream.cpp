#include "scriptfile/script_stream.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <semaphore>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace scriptfile {
namespace {

// kStreamPiece, a megabyte of the .tvn a piece: large enough that handing a piece over costs
// nothing beside decoding it, small enough that a few in flight stay a few megabytes.
// Helper threads at most: the reading and the taking on the caller's thread keep up with four
// (a 100 MB .tvn read and written in about 40 ms here, decoded in about 25 ms by four).
constexpr unsigned kMostHelpers = 4;

constexpr bool IsSeparator(char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; }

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
  bool inFlight = false;
  bool stop = false;
  std::binary_semaphore filled{0};
  std::binary_semaphore done{0};
};

template <class Decoding>
class Decoder {
 public:
  using Char = typename Decoding::Char;
  using Take = std::function<bool(std::basic_string_view<Char>)>;

  Decoder(const ReadEncoded& read, Decoding decoding, const Take& take, std::size_t pieceBytes)
      : m_read(read),
        m_decoding(decoding),
        m_take(take),
        m_piece(std::max<std::size_t>(pieceBytes, 1)) {}
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder() { StopHelpers(); }

  StreamEnd Run() {
    const unsigned helpers =
        std::min(kMostHelpers, std::max(1U, std::thread::hardware_concurrency()) - 1);
    m_pieces.resize(std::max(1U, helpers));
    for (auto& piece : m_pieces) piece = std::make_unique<Piece<Char>>();
    std::string carried;  // the bytes behind the last separator, the start of the next piece
    bool atEnd = false;
    std::size_t n = 0;
    for (; !atEnd; ++n) {
      Piece<Char>& piece = *m_pieces[n % m_pieces.size()];
      if (!Collect(piece)) return StreamEnd::kTakeFailed;
      piece.encoded.swap(carried);
      carried.clear();
      const StreamEnd read = Fill(piece.encoded, atEnd);
      if (read != StreamEnd::kDecoded) return read;
      if (!atEnd) {
        // The piece ends just after its last separator, and the rest waits for the next one.
        const std::size_t cut = LastSeparator(piece.encoded);
        carried.assign(piece.encoded, cut + 1);
        piece.encoded.resize(cut + 1);
      }
      piece.decoded.resize(Decoding::Room(piece.encoded.size()));
      piece.inFlight = true;
      // One piece is all a small story has: it is decoded here, with no thread started.
      if (atEnd && n == 0) {
        Decode(piece);
      } else if (!StartHelpers()) {
        Decode(piece);
      } else {
        piece.filled.release();
      }
    }
    // The pieces still in flight, in order from the oldest.
    for (std::size_t k = 0; k < m_pieces.size(); ++k) {
      if (!Collect(*m_pieces[(n + k) % m_pieces.size()])) return StreamEnd::kTakeFailed;
    }
    return StreamEnd::kDecoded;
  }

 private:
  void Decode(Piece<Char>& piece) const {
    piece.decodedSize = static_cast<std::size_t>(
        m_decoding.Decode(piece.encoded, piece.decoded.data()) - piece.decoded.data());
    piece.done.release();
  }

  // Takes the decoded text of the piece that was in flight in `piece`, if one was.
  bool Collect(Piece<Char>& piece) {
    if (!piece.inFlight) return true;
    piece.done.acquire();
    piece.inFlight = false;
    return m_take(std::basic_string_view<Char>(piece.decoded.data(), piece.decodedSize));
  }

  // Reads on behind what `encoded` holds until it holds a piece's worth and a separator, or the
  // text has ended.
  StreamEnd Fill(std::string& encoded, bool& atEnd) {
    std::size_t filled = encoded.size();
    std::size_t wanted = std::max(m_piece, filled + m_piece / 2);
    encoded.resize(wanted);
    for (;;) {
      if (filled == wanted) {
        if (LastSeparator(std::string_view(encoded).substr(0, filled)) != std::string::npos) {
          return StreamEnd::kDecoded;
        }
        wanted = filled + m_piece;  // a token longer than a piece: on until it ends
        encoded.resize(wanted);
      }
      const std::ptrdiff_t got = m_read(encoded.data() + filled, wanted - filled);
      if (got <= 0) {
        encoded.resize(filled);
        if (got < 0) return StreamEnd::kReadFailed;
        atEnd = true;
        return StreamEnd::kDecoded;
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

  // Starts a helper for every piece; false when none could be started, the caller then decoding
  // every piece itself.
  bool StartHelpers() {
    if (m_started) return !m_helpers.empty();
    m_started = true;
    if (m_pieces.size() < 2) return false;
    // The helpers block every signal, so that a handler always runs on the caller's thread.
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
      for (auto& piece : m_pieces) {
        m_helpers.emplace_back([this, p = piece.get()] { Help(*p); });
      }
    } catch (const std::system_error&) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (m_helpers.size() < m_pieces.size()) {
      StopHelpers();
      return false;
    }
    return true;
  }

  void Help(Piece<Char>& piece) const {
    for (;;) {
      piece.filled.acquire();
      if (piece.stop) return;
      Decode(piece);
    }
  }

  void StopHelpers() {
    for (std::size_t i = 0; i < m_helpers.size(); ++i) {
      Piece<Char>& piece = *m_pieces[i];
      if (piece.inFlight) piece.done.acquire();
      piece.inFlight = false;
      piece.stop = true;
      piece.filled.release();
    }
    for (std::thread& helper : m_helpers) helper.join();
    m_helpers.clear();
  }

  const ReadEncoded& m_read;
  Decoding m_decoding;
  const Take& m_take;
  const std::size_t m_piece;
  std::vector<std::unique_ptr<Piece<Char>>> m_pieces;
  std::vector<std::thread> m_helpers;
  bool m_started = false;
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
