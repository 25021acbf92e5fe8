/*
 * Keeps a reader's steps as 32-bit items, the lowest bit telling a run from an answer, and turns
 * them into bytes and back. Down, Answer and Back change only the last item, through helpers that
 * keep m_bytes equal to the length Encode will write. Decode accepts only what Encode could have
 * written.
 */
#include "engine/step_trail.h"

namespace engine {
namespace {

constexpr std::uint32_t kDownRun = 0;
constexpr std::uint32_t kAnswer = 1;
// A run longer than this starts another: its item stays in 32 bits.
constexpr std::uint32_t kLongestRun = 0x7FFF'FFFF;

std::size_t EncodedSize(std::uint32_t item) {
  std::size_t size = 1;
  for (; item >= 0x80; item >>= 7) ++size;
  return size;
}

}  // namespace

void StepTrail::Start(unsigned flagsOn) {
  m_flags = flagsOn & 0x1Fu;
  m_items.clear();
  m_steps = 0;
  m_bytes = 1;
  m_lost = false;
}

void StepTrail::Push(std::uint32_t item) {
  m_items.push_back(item);
  m_bytes += EncodedSize(item);
}

void StepTrail::Pop() {
  m_bytes -= EncodedSize(m_items.back());
  m_items.pop_back();
}

void StepTrail::SetBack(std::uint32_t item) {
  m_bytes += EncodedSize(item);
  m_bytes -= EncodedSize(m_items.back());
  m_items.back() = item;
}

void StepTrail::Down() {
  if (m_lost) return;
  ++m_steps;
  if (!m_items.empty() && (m_items.back() & 1u) == kDownRun &&
      (m_items.back() >> 1) < kLongestRun) {
    // Adding 2 lengthens the run by one and leaves the kind bit alone: three Downs give 2, 4, 6.
    SetBack(m_items.back() + 2);
  } else {
    Push((1u << 1) | kDownRun);
  }
  if (m_bytes > m_bound) {
    // Start clears m_lost, so the mark has to be set after it.
    Start(m_flags);
    m_lost = true;
  }
}

void StepTrail::Answer(int index) {
  if (m_lost) return;
  ++m_steps;
  Push((static_cast<std::uint32_t>(index < 0 ? 0 : index) << 1) | kAnswer);
  if (m_bytes > m_bound) {
    Start(m_flags);
    m_lost = true;
  }
}

void StepTrail::Back() {
  if (m_lost || m_items.empty()) return;
  --m_steps;
  const std::uint32_t item = m_items.back();
  // A run of one goes whole, since Decode refuses an empty run.
  if ((item & 1u) == kAnswer || item >> 1 == 1) {
    Pop();
  } else {
    SetBack(item - 2);
  }
}

// A lost way has no steps, so the loop ends although Back does nothing there.
void StepTrail::Cut(std::size_t steps) {
  while (m_steps > steps) Back();
}

std::string StepTrail::Encode() const {
  if (m_lost) return {};
  std::string bytes;
  bytes.reserve(m_bytes);
  bytes += static_cast<char>(m_flags);
  for (std::uint32_t item : m_items) {
    // Low seven bits first, the high bit saying that more follow: 300 becomes 0xAC 0x02.
    for (; item >= 0x80; item >>= 7) bytes += static_cast<char>((item & 0x7F) | 0x80);
    bytes += static_cast<char>(item);
  }
  return bytes;
}

std::optional<StepTrail> StepTrail::Decode(std::string_view bytes, std::size_t boundBytes) {
  // Items must be shortest, so the input's size is also the trail's m_bytes and one check covers
  // the bound.
  if (bytes.empty() || bytes.size() > boundBytes) return std::nullopt;
  const auto flags = static_cast<unsigned char>(bytes.front());
  if (flags > 0x1F) return std::nullopt;
  StepTrail trail(boundBytes);
  trail.Start(flags);
  std::uint64_t item = 0;
  int shift = 0;
  for (const char byte : bytes.substr(1)) {
    const auto unit = static_cast<unsigned char>(byte);
    item |= std::uint64_t{unit & 0x7Fu} << shift;
    shift += 7;
    // Five bytes carry 35 bits, so the 64-bit sum shows an overflow before the value is narrowed.
    if (item > 0xFFFF'FFFFu || shift > 35) return std::nullopt;
    if ((unit & 0x80u) != 0) continue;
    // Only the way this class writes it: no empty run, no run beside a run, each item shortest.
    const auto value = static_cast<std::uint32_t>(item);
    const bool run = (value & 1u) == kDownRun;
    // Refuses padding such as 0x82 0x00, two bytes for the item 2.
    if (EncodedSize(value) != static_cast<std::size_t>(shift / 7)) return std::nullopt;
    if (run && value >> 1 == 0) return std::nullopt;
    if (run && !trail.m_items.empty() && (trail.m_items.back() & 1u) == kDownRun &&
        (trail.m_items.back() >> 1) < kLongestRun) {
      return std::nullopt;
    }
    trail.Push(value);
    trail.m_steps += run ? value >> 1 : 1;
    item = 0;
    shift = 0;
  }
  if (shift != 0) return std::nullopt;  // cut short inside an item
  return trail;
}

}  // namespace engine
