#include "scriptfile/script_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "scriptfile/ordered_pieces.h"
#include "scriptfile/scriptcodec.h"
#include "tests/support/code_page_bytes.h"
#include "utf8/utf8.h"

namespace {

using scriptfile::DecodeStream;
using scriptfile::StreamEnd;
using scriptfile::TextForm;

// What the three forms of the whole-text decoding give, the streamed ones' references: the UTF-8
// that tessivel decode has always written, and the code page 932 bytes of every character.
std::string WholeBytes(std::string_view encoded, TextForm form) {
  const std::u16string text = scriptfile::DecodeScript(encoded);
  return form == TextForm::kUtf8 ? utf8::Utf8Of(text) : testsupport::CodePage932BytesOf(text);
}

// Reads `encoded` at most `most` bytes a call, as a pipe would hand it over.
scriptfile::ReadEncoded ReaderOf(std::string_view encoded, std::size_t most = SIZE_MAX) {
  return [encoded, most](char* buffer, std::size_t room) mutable {
    const std::size_t size = std::min({room, most, encoded.size()});
    std::copy_n(encoded.data(), size, buffer);
    encoded.remove_prefix(size);
    return static_cast<std::ptrdiff_t>(size);
  };
}

std::u16string StreamedUnits(std::string_view encoded, std::size_t most = SIZE_MAX) {
  std::u16string text;
  EXPECT_EQ(DecodeStream(ReaderOf(encoded, most),
                         [&text](std::u16string_view units) {
                           text.append(units);
                           return true;
                         }),
            StreamEnd::kDecoded);
  return text;
}

std::string StreamedBytes(std::string_view encoded, TextForm form, std::size_t most = SIZE_MAX) {
  std::string bytes;
  EXPECT_EQ(DecodeStream(ReaderOf(encoded, most), form,
                         [&bytes](std::string_view piece) {
                           bytes.append(piece);
                           return true;
                         }),
            StreamEnd::kDecoded);
  return bytes;
}

// Several megabytes of every kind of token, so that many pieces are in flight at once and their
// cuts fall everywhere: the encoder's own tokens for every code, and what only a damaged file
// holds (leading zeros, numbers out of range, words, lone minus signs, empty tokens, line ends).
std::string MixedTokens(std::size_t size) {
  std::string encoded;
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245 + 12345, seed >> 8; };
  static const char* const kOdd[] = {"0065", "70000", "-40000", "x1", "-", "+65", "6.5", "", ""};
  while (encoded.size() < size) {
    const std::uint32_t pick = next();
    if (pick % 8 == 0) {
      encoded += kOdd[next() % std::size(kOdd)];
    } else {
      std::string one;
      EXPECT_TRUE(scriptfile::EncodeText(std::u16string(1, static_cast<char16_t>(next())), one));
      one.pop_back();
      encoded += one;
    }
    encoded += (pick >> 4) % 16 == 0 ? "\r\n" : " ";
  }
  return encoded;
}

TEST(DecodeStream, GivesWhatDecodingTheWholeGivesInEveryForm) {
  const std::string large = MixedTokens(std::size_t{5} << 20);
  // A token longer than a piece, whose leading zeros still make it a code, and one that is no
  // number: each straddles the cut between pieces.
  const std::string longToken = "66 " + std::string(std::size_t{3} << 20, '0') + "65 " +
                                std::string(std::size_t{2} << 20, '7') + "x 67";
  const struct Case {
    const char* what;
    std::string encoded;
  } cases[] = {
      {"nothing", ""},
      {"one small story", "65 -32096 13 10 \r\n"},
      {"no separator at all", "65"},
      {"separators only", std::string(std::size_t{3} << 20, ' ')},
      {"many pieces of every token", large},
      {"a token longer than a piece", longToken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StreamedUnits(c.encoded), scriptfile::DecodeScript(c.encoded));
    for (const TextForm form : {TextForm::kUtf8, TextForm::kCodePage932}) {
      EXPECT_EQ(StreamedBytes(c.encoded, form), WholeBytes(c.encoded, form));
    }
  }
  EXPECT_EQ(StreamedUnits(longToken), u"BAC");
}

TEST(DecodeStream, ReadsThatHandOverAFewBytesAtATimeChangeNothing) {
  const std::string encoded = MixedTokens(std::size_t{3} << 20);
  for (const std::size_t most : {1, 7, 4096, 65537}) {
    SCOPED_TRACE(most);
    EXPECT_EQ(StreamedBytes(encoded, TextForm::kUtf8, most), WholeBytes(encoded, TextForm::kUtf8));
  }
}

TEST(DecodeStream, StopsAtAFailedReadOrTake) {
  const std::string encoded = MixedTokens(std::size_t{4} << 20);
  // A read that fails after two megabytes: what was taken is the start of the text.
  std::size_t handed = 0;
  const scriptfile::ReadEncoded failing = [&](char* buffer, std::size_t room) -> std::ptrdiff_t {
    if (handed >= (std::size_t{2} << 20)) return -1;
    const std::size_t size = std::min(room, encoded.size() - handed);
    std::copy_n(encoded.data() + handed, size, buffer);
    handed += size;
    return static_cast<std::ptrdiff_t>(size);
  };
  std::u16string taken;
  EXPECT_EQ(DecodeStream(failing,
                         [&taken](std::u16string_view units) {
                           taken.append(units);
                           return true;
                         }),
            StreamEnd::kReadFailed);
  EXPECT_EQ(scriptfile::DecodeScript(encoded).substr(0, taken.size()), taken);

  // A take that refuses the second piece is asked nothing more.
  int takes = 0;
  EXPECT_EQ(DecodeStream(ReaderOf(encoded), TextForm::kUtf8,
                         [&takes](std::string_view) { return ++takes < 2; }),
            StreamEnd::kTakeFailed);
  EXPECT_EQ(takes, 2);
}

// The pieces come back in the order they were filled, whichever helper finished first, and what
// the work throws on a helper thread (memory running out) is thrown on the caller's thread, with
// the pieces before it taken and none after.
TEST(OrderedPieces, TakesInOrderAndThrowsWhatTheWorkThrew) {
  struct Piece {
    int number = 0;
    int worked = -1;
  };
  for (const int failing : {-1, 0, 5, 39}) {
    SCOPED_TRACE(failing);
    scriptfile::OrderedPieces<Piece> pieces([failing](Piece& piece) {
      if (piece.number == failing) throw std::bad_alloc();
      // The later pieces of a round finish first.
      std::this_thread::sleep_for(std::chrono::microseconds(200 * (3 - piece.number % 4)));
      piece.worked = piece.number;
    });
    int filled = 0;
    std::vector<int> taken;
    const auto run = [&] {
      return pieces.Run(
          [&filled](Piece& piece, bool& last) {
            piece.number = filled++;
            last = filled == 40;
            return true;
          },
          [&taken](Piece& piece) {
            taken.push_back(piece.worked);
            return true;
          });
    };
    if (failing < 0) {
      EXPECT_EQ(run(), scriptfile::PiecesEnd::kDone);
    } else {
      EXPECT_THROW(run(), std::bad_alloc);
    }
    const int expected = failing < 0 ? 40 : failing;
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(expected));
    for (int i = 0; i < expected; ++i) EXPECT_EQ(taken[static_cast<std::size_t>(i)], i);
  }
}

}  // namespace
