#pragma once
// Where a reader stopped in a story, as `--resume` keeps it: the story's path and fingerprint,
// the state the last step left and the title it showed, in a file of its own.
//
// The file is little-endian binary: the magic "TSVPLACE", the version (32 bits), the fields
// (texts as a 32-bit length and their bytes or UTF-16 units) and a 64-bit checksum of everything
// in front of it. Version 2 adds the reader's way (engine::StepTrail's bytes) behind the title;
// a file of version 1 is read as a place without it. The `last` file, which names the story read
// last, is framed the same way under the magic "TSVLAST1", still as version 1.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace place {

inline constexpr std::uint32_t kPlaceVersion = 2;
inline constexpr std::uint32_t kOldestPlaceVersion = 1;

// A 64-bit hash of bytes: not a secret one, a quick one that tells a changed text from its old
// self.
std::uint64_t Hash64(std::string_view bytes);

// What tells one story text from another: its length in characters and a hash of its content.
// A story whose file was edited, or another file put in its place, has another fingerprint.
struct Fingerprint {
  std::uint64_t length = 0;
  std::uint64_t hash = 0;
  friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};
Fingerprint FingerprintOf(std::u16string_view script);

struct Place {
  std::string story;  // the story file's full path, as the file system spells it
  Fingerprint fingerprint;
  std::int32_t pos = 0;
  std::uint8_t flags = 0;  // bit 0 is FlagA: on
  std::u16string choiceList;
  std::u16string title;
  // The way from the first line here, as engine::StepTrail encodes it; empty when it is not
  // known (lost beyond its bound, or kept by version 1).
  std::string trail;
  friend bool operator==(const Place&, const Place&) = default;
};

// In the present version, or in version 1 (no way) for the tests that read an old file.
std::string EncodePlace(const Place& place, std::uint32_t version = kPlaceVersion);

enum class Decoded { kGood, kDamaged, kOtherVersion };
struct DecodedPlace {
  Decoded outcome = Decoded::kDamaged;
  Place place;                // for kGood
  std::uint32_t version = 0;  // the file's
};
DecodedPlace DecodePlace(std::string_view bytes);

std::string EncodeLast(std::string_view story);
// The story named, or nothing for a damaged file or one of another version.
std::optional<std::string> DecodeLast(std::string_view bytes);

}  // namespace place
