#include "storyfiles/story_stream.h"

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "scriptfile/ordered_pieces.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_text.h"
#include "storyfiles/system_calls.h"

namespace storyfiles {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kLongestLine = scriptfile::kLongestLine;

// A line that may hold more characters than one line may: it has more bytes than that, and a
// character is never less than a byte in either encoding.
struct LongLine {
  std::size_t number;
  std::uint64_t start;
  std::uint64_t end;
};

// The lines of the file by one of the two line-end rules, as far as their bytes tell: CR (0x0D)
// and LF (0x0A) stand for themselves in both encodings, so lines can be found before the file's
// encoding is known.
class LineBytes {
 public:
  explicit LineBytes(LineEnds ends) : m_ends(ends) {}

  // The line end at `at`, a CR or an LF.
  void Saw(char byte, std::uint64_t at) {
    if (m_ends == LineEnds::kLf) {
      if (byte == '\n') End(at, at + 1);
    } else if (byte == '\r') {
      End(at, at + 1);
      m_crAt = at;
    } else if (m_crAt + 1 == at && m_lineStart == at) {
      m_lineStart = at + 1;  // the LF of a CR LF
    }
  }
  void Finish(std::uint64_t size) {
    if (m_lineStart < size) End(size, size);
  }
  const std::vector<LongLine>& Long() const { return m_long; }

 private:
  void End(std::uint64_t lineEnd, std::uint64_t next) {
    if (lineEnd - m_lineStart > kLongestLine) m_long.push_back({m_number, m_lineStart, lineEnd});
    ++m_number;
    m_lineStart = next;
  }

  LineEnds m_ends;
  std::uint64_t m_lineStart = 0;
  std::uint64_t m_crAt = UINT64_MAX - 1;
  std::size_t m_number = 1;
  std::vector<LongLine> m_long;
};

// Calls `saw(i)` for each CR and LF of `bytes`, in order, sixteen bytes at a time where it can.
template <class Saw>
void ForEachLineEnd(std::string_view bytes, const Saw& saw) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; bytes.size() - i >= 16; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    auto found = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf))));
    for (; found != 0; found &= found - 1)
      saw(i + static_cast<std::size_t>(std::countr_zero(found)));
  }
#endif
  for (; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') saw(i);
  }
}

// Every bit of `x` moved into every bit of the result, one to one.
constexpr std::uint64_t MixBits(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDU;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53U;
  return x ^ (x >> 33);
}

// A 64-bit hash of bytes handed over a piece at a time, the same however they are cut: what each
// reading of a story saw, so that the second can tell whether it read what the first did. Eight
// lanes of 8 bytes a stripe, each step one to one, so that a change within one lane's words
// always shows in it; one multiplication every 8 bytes, some fourteen gigabytes a second: a few
// per cent of encoding's own time.
class ReadingHash {
 public:
  void Add(std::string_view bytes) {
    m_total += bytes.size();
    if (m_pending != 0) {
      const std::size_t taken = std::min(bytes.size(), kStripe - m_pending);
      std::memcpy(m_stripe.data() + m_pending, bytes.data(), taken);
      m_pending += taken;
      bytes.remove_prefix(taken);
      if (m_pending < kStripe) return;
      m_pending = 0;
      Stripes(std::string_view(m_stripe.data(), kStripe));
    }
    const std::size_t whole = bytes.size() / kStripe * kStripe;
    Stripes(bytes.substr(0, whole));
    bytes.remove_prefix(whole);
    std::memcpy(m_stripe.data(), bytes.data(), bytes.size());
    m_pending = bytes.size();
  }

  std::uint64_t Value() const {
    std::uint64_t hash = MixBits(m_total);
    for (const std::uint64_t lane : m_lanes) hash = MixBits(hash ^ lane);
    for (std::size_t i = 0; i < m_pending; ++i) {
      hash = MixBits(hash ^ static_cast<unsigned char>(m_stripe[i]));
    }
    return hash;
  }

 private:
  static constexpr std::size_t kLanes = 8;
  static constexpr std::size_t kStripe = kLanes * sizeof(std::uint64_t);
  static constexpr std::uint64_t kOdd = 0x9E3779B185EBCA87U;

  // Whole stripes. The lanes are locals meanwhile: stores to a member could alias the bytes,
  // which would then be loaded again after each.
  void Stripes(std::string_view bytes) {
    std::array<std::uint64_t, kLanes> lanes = m_lanes;
    for (std::size_t at = 0; at < bytes.size(); at += kStripe) {
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at + lane * sizeof word, sizeof word);
        lanes[lane] = std::rotl((lanes[lane] ^ word) * kOdd, 31);
      }
    }
    m_lanes = lanes;
  }

  std::array<std::uint64_t, kLanes> m_lanes = {1, 2, 3, 4, 5, 6, 7, 8};
  std::array<char, kStripe> m_stripe{};
  std::size_t m_pending = 0;
  std::uint64_t m_total = 0;
};

// Reads on from `offset` behind what `bytes` holds, up to `room` more bytes; false when reading
// failed. `atEnd` is set when the file has ended. `hash`, when given, is handed what was read.
bool ReadMore(const ReadStoryAt& read, std::uint64_t& offset, std::string& bytes, std::size_t room,
              bool& atEnd, ReadingHash* hash = nullptr) {
  const std::size_t start = bytes.size();
  bytes.resize(start + room);
  std::size_t filled = start;
  while (filled < bytes.size()) {
    const std::ptrdiff_t got = read(offset, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) return false;
    if (got == 0) {
      atEnd = true;
      break;
    }
    filled += static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  bytes.resize(filled);
  if (hash != nullptr) hash->Add(std::string_view(bytes).substr(start));
  return true;
}

// What the first reading finds.
struct Plan {
  bool readFailed = false;
  bool marked = false;
  StoryEncoding encoding = StoryEncoding::kCodePage932;
  LineEnds ends = LineEnds::kLf;
  std::size_t longLine = 0;
  std::uint64_t size = 0;  // how many bytes it read, to the file's end
  std::uint64_t hash = 0;  // ReadingHash of them
};

// Reads `count` bytes at `offset` whole; false when reading failed or the file ended first.
bool ReadExactly(const ReadStoryAt& read, std::uint64_t offset, std::size_t count,
                 std::string& bytes) {
  bytes.clear();
  bool atEnd = false;
  return ReadMore(read, offset, bytes, count, atEnd) && bytes.size() == count;
}

Plan PlanStory(const ReadStoryAt& read, std::size_t pieceBytes) {
  Plan plan;
  LineBytes lf(LineEnds::kLf);
  LineBytes cr(LineEnds::kCrLfOrCr);
  ReadsAsUtf8Pieces reading;
  bool anyCr = false;
  std::string piece;
  std::uint64_t offset = 0;
  ReadingHash hash;
  for (bool atEnd = false; !atEnd;) {
    const std::uint64_t pieceStart = offset;
    piece.clear();
    if (!ReadMore(read, offset, piece, pieceBytes, atEnd, &hash)) {
      plan.readFailed = true;
      return plan;
    }
    reading.Add(piece);
    ForEachLineEnd(piece, [&](std::size_t at) {
      const std::uint64_t position = pieceStart + at;
      // Once a CR is seen the lines end by the CR rule: the LF rule's lines no longer matter.
      if (piece[at] == '\r') anyCr = true;
      if (!anyCr) lf.Saw(piece[at], position);
      cr.Saw(piece[at], position);
    });
  }
  lf.Finish(offset);
  cr.Finish(offset);
  plan.size = offset;
  plan.hash = hash.Value();
  plan.marked = reading.Marked();
  // Pure ASCII reads the same either way; as UTF-8 it goes the way DecodeStoryText takes it.
  plan.encoding =
      plan.marked || reading.WellFormed() ? StoryEncoding::kUtf8 : StoryEncoding::kCodePage932;
  plan.ends = anyCr ? LineEnds::kCrLfOrCr : LineEnds::kLf;

  // The lines of more bytes than a line may hold characters, in order: the first that holds too
  // many characters is the one to name. A character takes at most three bytes, so a line of more
  // than three times the limit holds too many whatever its bytes.
  std::string line;
  for (const LongLine& candidate : (anyCr ? cr : lf).Long()) {
    const std::uint64_t start =
        candidate.start + (plan.marked && candidate.start == 0 ? kByteOrderMark.size() : 0);
    const std::uint64_t length = candidate.end - start;
    bool tooLong = length > 3 * kLongestLine;
    if (!tooLong) {
      if (!ReadExactly(read, start, static_cast<std::size_t>(length), line)) {
        plan.readFailed = true;
        return plan;
      }
      tooLong = DecodeStoryBytes(line, plan.encoding).size() > kLongestLine;
    }
    if (tooLong) {
      plan.longLine = candidate.number;
      return plan;
    }
  }
  return plan;
}

// Where the last whole line of `bytes` ends, with its line end; 0 when no line ends there. A CR
// as the very last byte may be the start of a CR LF, and waits for the next piece.
std::size_t AfterLastLineEnd(std::string_view bytes, LineEnds ends) {
  if (ends == LineEnds::kLf) {
    const std::size_t lf = bytes.rfind('\n');
    return lf == std::string_view::npos ? 0 : lf + 1;
  }
  if (bytes.size() < 2) return 0;
  const std::size_t cr = bytes.rfind('\r', bytes.size() - 2);
  if (cr == std::string_view::npos) return 0;
  return bytes[cr + 1] == '\n' ? cr + 2 : cr + 1;
}

// One piece of the second reading: whole lines of the story's bytes, and their tokens.
struct EncodedPiece {
  std::string bytes;
  std::string encoded;
  std::size_t lines = 0;    // how many lines the piece holds
  std::size_t tooLong = 0;  // the 1-based number within the piece of a line too long, or 0
};

void EncodePiece(EncodedPiece& piece, StoryEncoding encoding, LineEnds ends) {
  constexpr std::u16string_view kLineEnd = u"\r\n";
  piece.encoded.clear();
  piece.lines = 0;
  piece.tooLong = 0;
  const std::string_view lines = piece.bytes;
  if (encoding == StoryEncoding::kCodePage932) {
    // Straight from the bytes to the tokens.
    for (std::size_t start = 0; start < lines.size();) {
      const std::string_view line = NextStoryLine(lines, start, ends);
      ++piece.lines;
      if (line.size() > kLongestLine && DecodeStoryBytes(line, encoding).size() > kLongestLine) {
        piece.tooLong = piece.lines;
        return;
      }
      EncodeCodePage932Line(line, piece.encoded);
    }
    return;
  }
  const std::u16string text = DecodeStoryBytes(lines, encoding);
  piece.encoded.reserve(text.size() * 7 + 16);
  for (std::size_t start = 0; start < text.size();) {
    const std::u16string_view line = NextStoryLine(text, start, ends);
    ++piece.lines;
    if (line.size() > kLongestLine) {
      piece.tooLong = piece.lines;
      return;
    }
    [[maybe_unused]] const bool fits = scriptfile::EncodeText(line, piece.encoded) &&
                                       scriptfile::EncodeText(kLineEnd, piece.encoded);
  }
}

// The second reading, of the story `plan` was made of: whole lines a piece, encoded by helper
// threads, written in order.
StreamedStory EncodeLines(const ReadStoryAt& read, const Plan& plan,
                          const std::function<bool(std::string_view)>& write,
                          std::size_t pieceBytes) {
  StreamedStory result;
  std::uint64_t offset = 0;
  ReadingHash hash;
  if (plan.marked) {
    // Read again with the rest, though it is not encoded: the mark is what chose UTF-8.
    std::string mark;
    bool atEnd = false;
    if (!ReadMore(read, offset, mark, kByteOrderMark.size(), atEnd, &hash)) {
      result.outcome = StreamedStory::Outcome::kReadFailed;
      return result;
    }
  }
  std::string carried;  // the start of a line that goes on in the next piece
  bool readFailed = false;
  scriptfile::OrderedPieces<EncodedPiece> pieces(
      [&plan](EncodedPiece& piece) { EncodePiece(piece, plan.encoding, plan.ends); });
  const scriptfile::PiecesEnd end = pieces.Run(
      [&](EncodedPiece& piece, bool& last) {
        piece.bytes.swap(carried);
        carried.clear();
        for (;;) {
          if (!ReadMore(read, offset, piece.bytes, pieceBytes, last, &hash)) {
            readFailed = true;
            return false;
          }
          const std::size_t cut =
              last ? piece.bytes.size() : AfterLastLineEnd(piece.bytes, plan.ends);
          if (cut == 0 && !last) continue;  // a line longer than a piece: on to its end
          carried.assign(piece.bytes, cut);
          piece.bytes.resize(cut);
          return true;
        }
      },
      [&](EncodedPiece& piece) {
        if (piece.tooLong != 0) {
          // The first reading found no line too long: only a text that changed meanwhile has one.
          result.outcome = StreamedStory::Outcome::kChanged;
          return false;
        }
        if (piece.encoded.empty() || write(piece.encoded)) return true;
        result.outcome = StreamedStory::Outcome::kStopped;
        return false;
      });
  if (end == scriptfile::PiecesEnd::kFillFailed && readFailed) {
    result.outcome = StreamedStory::Outcome::kReadFailed;
  }
  // Every byte was handed on: the .tvn is of the text the first reading chose the encoding and
  // the line ends of only when the second read the same bytes.
  if (end == scriptfile::PiecesEnd::kDone && (offset != plan.size || hash.Value() != plan.hash)) {
    result.outcome = StreamedStory::Outcome::kChanged;
  }
  return result;
}

}  // namespace

StreamedStory EncodeStoryStream(const ReadStoryAt& read, const std::function<bool()>& ready,
                                const std::function<bool(std::string_view)>& write,
                                std::size_t pieceBytes) {
  StreamedStory result;
  pieceBytes = std::max<std::size_t>(pieceBytes, 1);
  const Plan plan = PlanStory(read, pieceBytes);
  if (plan.readFailed) {
    result.outcome = StreamedStory::Outcome::kReadFailed;
    return result;
  }
  if (plan.longLine != 0) {
    result.outcome = StreamedStory::Outcome::kLineTooLong;
    result.longLine = plan.longLine;
    return result;
  }
  if (!ready()) {
    result.outcome = StreamedStory::Outcome::kStopped;
    return result;
  }
  return EncodeLines(read, plan, write, pieceBytes);
}

StreamedStory EncodeStoryFile(const OpenedFile& file, const std::function<bool()>& ready,
                              const std::function<bool(std::string_view)>& write, int& readError) {
  const int fd = file.fd.get();
  const ReadStoryAt read = [fd, &readError](std::uint64_t offset, char* buffer,
                                            std::size_t room) -> std::ptrdiff_t {
    for (;;) {
      const ssize_t got = Sys().pread(fd, buffer, room, static_cast<off_t>(offset));
      if (got >= 0) return got;
      if (errno != EINTR) {
        readError = errno;
        return -1;
      }
    }
  };
  StreamedStory story = EncodeStoryStream(read, ready, write);
  using Outcome = StreamedStory::Outcome;
  // Both readings may have read the same bytes of a text rewritten while they read it, each
  // piece before or after its rewriting alike: that shows only in the file's size and time.
  if (story.outcome == Outcome::kEncoded || story.outcome == Outcome::kLineTooLong) {
    if (const FileResult unchanged = CheckUnchanged(file); !unchanged) {
      readError = unchanged.error;
      story.outcome = readError == kChangedWhileRead ? Outcome::kChanged : Outcome::kReadFailed;
    }
  }
  if (story.outcome == Outcome::kChanged) readError = kChangedWhileRead;
  return story;
}

}  // namespace storyfiles
