// A .tvn decoded as it is read, in pieces cut anywhere and read a few bytes at a time, must give
// exactly what decoding the whole text gives, in every form: the player's characters, the UTF-8
// and the code page 932 bytes that tessivel decode writes, whose warning (the bytes also read as
// UTF-8) is told of the pieces as of the whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "scriptfile/script_stream.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_text.h"
#include "tests/support/code_page_bytes.h"
#include "utf8/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the size of a piece and of a read; the rest is the .tvn.
  const std::size_t pieceBytes = 1 + data[0] % 64;
  const std::size_t readBytes = 1 + data[1] % 32;
  const std::string_view encoded(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto reader = [&] {
    return [rest = encoded, readBytes](char* buffer, std::size_t room) mutable {
      const std::size_t count = std::min({room, readBytes, rest.size()});
      std::copy_n(rest.data(), count, buffer);
      rest.remove_prefix(count);
      return static_cast<std::ptrdiff_t>(count);
    };
  };
  const std::u16string whole = scriptfile::DecodeScript(encoded);

  std::u16string units;
  CHECK(scriptfile::DecodeStream(
            reader(),
            [&units](std::u16string_view piece) {
              units.append(piece);
              return true;
            },
            pieceBytes) == scriptfile::StreamEnd::kDecoded);
  CHECK(units == whole);

  for (const scriptfile::TextForm form :
       {scriptfile::TextForm::kUtf8, scriptfile::TextForm::kCodePage932}) {
    std::string bytes;
    storyfiles::ReadsAsUtf8Pieces readsAsUtf8;
    CHECK(scriptfile::DecodeStream(
              reader(), form,
              [&](std::string_view piece) {
                bytes.append(piece);
                readsAsUtf8.Add(piece);
                return true;
              },
              pieceBytes) == scriptfile::StreamEnd::kDecoded);
    CHECK(bytes == (form == scriptfile::TextForm::kUtf8 ? utf8::Utf8Of(whole)
                                                        : testsupport::CodePage932BytesOf(whole)));
    CHECK(readsAsUtf8.Result() == storyfiles::ReadsAsUtf8(bytes));
  }
  return 0;
}
