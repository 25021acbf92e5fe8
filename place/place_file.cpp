/*
 * Turns a reader's place in a story, and separately the name of one story, into a checksummed byte
 * string and back. Both formats share one frame: a magic, a four-byte version, the fields, then an
 * eight-byte Hash64 of everything before it. Writer builds that frame in order and Finish seals
 * it; Unframe checks it before Reader takes the fields out in the same order. A change to the
 * fields of an encoder therefore needs the same change in its decoder, under a new version.
 */
#include "place/place_file.h"

#include <cstring>

#include "engine/step_trail.h"

namespace place {
namespace {

constexpr std::string_view kPlaceMagic = "TSVPLACE";
constexpr std::string_view kLastMagic = "TSVLAST1";
constexpr std::size_t kChecksumSize = 8;
constexpr std::uint32_t kLastVersion = 1;

// The end of murmur3's 64-bit hash: every bit of `h` reaches every bit of the result.
std::uint64_t Mixed(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// Little-endian fields one after another.
class Writer {
 public:
  explicit Writer(std::string_view magic, std::uint32_t version) : m_bytes(magic) {
    Put(version, 4);
  }
  // Lowest byte first whatever the host's order: 0x0102 in two bytes is written as 02 01. Bits
  // above `size` bytes are dropped.
  void Put(std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) m_bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  void PutBytes(std::string_view bytes) {
    Put(bytes.size(), 4);
    m_bytes += bytes;
  }
  void PutUnits(std::u16string_view units) {
    Put(units.size(), 4);
    for (const char16_t unit : units) Put(unit, 2);
  }
  // The hash is taken before its own bytes are appended, so it covers magic, version and fields.
  // The buffer is moved out, so a Writer is finished once.
  std::string Finish() {
    Put(Hash64(m_bytes), kChecksumSize);
    return std::move(m_bytes);
  }

 private:
  std::string m_bytes;
};

// Consumes a view from the front, so the bytes must outlive it; a Get that fails takes nothing and
// leaves `value` as it was.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
  bool Get(std::uint64_t& value, int size) {
    if (m_bytes.size() < static_cast<std::size_t>(size)) return false;
    value = 0;
    for (int i = 0; i < size; ++i) {
      value |= std::uint64_t{static_cast<unsigned char>(m_bytes[static_cast<std::size_t>(i)])}
               << (8 * i);
    }
    m_bytes.remove_prefix(static_cast<std::size_t>(size));
    return true;
  }
  bool GetBytes(std::string& bytes) {
    std::uint64_t size = 0;
    if (!Get(size, 4) || size > m_bytes.size()) return false;
    bytes = m_bytes.substr(0, size);
    m_bytes.remove_prefix(size);
    return true;
  }
  bool GetUnits(std::u16string& units) {
    std::uint64_t size = 0;
    // Checked before the resize, so a false count cannot ask for a huge string: with 5 bytes left
    // at most 2 units pass. It also means the Get calls below cannot fail.
    if (!Get(size, 4) || size > m_bytes.size() / 2) return false;
    units.resize(size);
    for (char16_t& unit : units) {
      std::uint64_t value = 0;
      Get(value, 2);
      unit = static_cast<char16_t>(value);
    }
    return true;
  }
  bool AtEnd() const { return m_bytes.empty(); }

 private:
  std::string_view m_bytes;
};

// The fields behind the magic and the version, once both and the checksum are right.
Decoded Unframe(std::string_view bytes, std::string_view magic, std::uint32_t oldest,
                std::uint32_t newest, std::uint32_t& version, std::string_view& fields) {
  if (bytes.size() < magic.size() + 4 + kChecksumSize || !bytes.starts_with(magic)) {
    return Decoded::kDamaged;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumSize);
  Reader checksum(bytes.substr(body.size()));
  std::uint64_t sum = 0;
  checksum.Get(sum, kChecksumSize);
  // The checksum comes before the version, so kOtherVersion is said only of bytes that are intact.
  if (sum != Hash64(body)) return Decoded::kDamaged;
  Reader head(body.substr(magic.size()));
  std::uint64_t value = 0;
  head.Get(value, 4);
  version = static_cast<std::uint32_t>(value);
  if (version < oldest || version > newest) return Decoded::kOtherVersion;
  fields = body.substr(magic.size() + 4);
  return Decoded::kGood;
}

}  // namespace

std::uint64_t Hash64(std::string_view bytes) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  // The length goes into the seed, and below the count of leftover bytes is mixed in, so texts
  // that differ only in zero bytes at the end start from different states. For 11 bytes the loop
  // takes one word and the tail holds 3.
  std::uint64_t h = 0x243F6A8885A308D3ULL ^ (bytes.size() * kMultiplier);
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    h = Mixed(h ^ word) * kMultiplier;
  }
  std::uint64_t tail = 0;
  if (at < bytes.size()) std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
  return Mixed(h ^ tail ^ (bytes.size() - at));
}

Fingerprint FingerprintOf(std::u16string_view script) {
  return {script.size(), Hash64(std::string_view(reinterpret_cast<const char*>(script.data()),
                                                 script.size() * sizeof(char16_t)))};
}

std::string EncodePlace(const Place& place, std::uint32_t version) {
  Writer out(kPlaceMagic, version);
  out.PutBytes(place.story);
  out.Put(place.fingerprint.length, 8);
  out.Put(place.fingerprint.hash, 8);
  out.Put(static_cast<std::uint32_t>(place.pos), 4);
  out.Put(place.flags, 1);
  out.PutUnits(place.choiceList);
  out.PutUnits(place.title);
  // Version 1 has no trail, so writing it drops the place's trail.
  if (version >= 2) out.PutBytes(place.trail);
  return out.Finish();
}

DecodedPlace DecodePlace(std::string_view bytes) {
  DecodedPlace result;
  std::string_view fields;
  if (const Decoded framed =
          Unframe(bytes, kPlaceMagic, kOldestPlaceVersion, kPlaceVersion, result.version, fields);
      framed != Decoded::kGood) {
    result.outcome = framed;
    return result;
  }
  Reader in(fields);
  Place& place = result.place;
  std::uint64_t pos = 0, flags = 0;
  // Fields must fill the frame exactly: a byte left over is refused like a missing one. Until the
  // last check passes, `outcome` keeps its default and `place` may be partly filled.
  if (!in.GetBytes(place.story) || !in.Get(place.fingerprint.length, 8) ||
      !in.Get(place.fingerprint.hash, 8) || !in.Get(pos, 4) || !in.Get(flags, 1) ||
      !in.GetUnits(place.choiceList) || !in.GetUnits(place.title) ||
      (result.version >= 2 && !in.GetBytes(place.trail)) || !in.AtEnd()) {
    return result;
  }
  if (!place.trail.empty() && !engine::StepTrail::Decode(place.trail)) return result;
  place.pos = static_cast<std::int32_t>(static_cast<std::uint32_t>(pos));
  // A position is 0 or a place in the story, at most just behind its last character.
  if (flags > 0x1F || place.pos < 0 ||
      static_cast<std::uint64_t>(place.pos) > place.fingerprint.length + 1) {
    return result;
  }
  place.flags = static_cast<std::uint8_t>(flags);
  result.outcome = Decoded::kGood;
  return result;
}

std::string EncodeLast(std::string_view story) {
  Writer out(kLastMagic, kLastVersion);
  out.PutBytes(story);
  return out.Finish();
}

std::optional<std::string> DecodeLast(std::string_view bytes) {
  std::uint32_t version = 0;
  std::string_view fields;
  if (Unframe(bytes, kLastMagic, kLastVersion, kLastVersion, version, fields) != Decoded::kGood) {
    return std::nullopt;
  }
  Reader in(fields);
  std::string story;
  // An empty name counts as none, although EncodeLast will write one.
  if (!in.GetBytes(story) || !in.AtEnd() || story.empty()) return std::nullopt;
  return story;
}

}  // namespace place
