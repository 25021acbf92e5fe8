// The place file of --resume read from any bytes: a damaged, cut or forged file is refused, never
// read past its end, and what is taken for a place is exactly what writing that place gives, its
// position inside its story and its flags the five, in the version it was read in. An input
// beginning with "F" is framed first (magic, version 1, its checksum), one beginning with "G" the
// same as version 2 (the way kept behind the title), so that the fuzzer reaches the fields behind
// the checksum.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/story_state.h"
#include "fuzz/fuzz_check.h"
#include "place/place_file.h"
#include "place/place_keeper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string framed;
  if (bytes.starts_with('F') || bytes.starts_with('G')) {
    framed = std::string("TSVPLACE", 8);
    framed += static_cast<char>(bytes.front() == 'F' ? 1 : 2);
    framed += std::string(3, '\0');
    framed += bytes.substr(1);
    const std::uint64_t sum = place::Hash64(framed);
    for (int i = 0; i < 8; ++i) framed += static_cast<char>((sum >> (8 * i)) & 0xFF);
    bytes = framed;
  }

  const place::DecodedPlace decoded = place::DecodePlace(bytes);
  if (decoded.outcome == place::Decoded::kGood) {
    const place::Place& kept = decoded.place;
    CHECK(place::EncodePlace(kept, decoded.version) == bytes);
    CHECK(kept.pos >= 0 && static_cast<std::uint64_t>(kept.pos) <= kept.fingerprint.length + 1);
    CHECK(kept.flags <= 0x1F);
    engine::StoryState state;
    place::Restore(kept, state);
    for (const std::int16_t flag :
         {state.FlagA, state.FlagB, state.FlagC, state.FlagD, state.FlagE}) {
      CHECK(flag == engine::kFlagOn || flag == engine::kFlagOff);
    }
    CHECK(state.ChoiceList == kept.choiceList && state.ScriptPos == kept.pos);
  } else if (decoded.outcome == place::Decoded::kOtherVersion) {
    CHECK(decoded.version != place::kPlaceVersion);
  }
  if (const auto last = place::DecodeLast(bytes)) CHECK(place::EncodeLast(*last) == bytes);
  return 0;
}
