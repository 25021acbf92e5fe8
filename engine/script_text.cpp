#include "engine/script_text.h"

#include <atomic>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/stepping.h"

namespace engine {

// The thread that builds a text's index, and what it hands over once `done` is set.
struct Script::Indexing {
  std::u16string_view text;
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::optional<LabelIndex> built;
  std::thread thread;

  Indexing() = default;
  Indexing(const Indexing&) = delete;
  Indexing& operator=(const Indexing&) = delete;
  Indexing(Indexing&&) = delete;
  Indexing& operator=(Indexing&&) = delete;
  ~Indexing() {
    stop.store(true, std::memory_order_relaxed);
    if (thread.joinable()) thread.join();
  }
};

Script::Script(std::u16string text) : m_text(std::move(text)) { StartIndexing(); }

Script::Script(const Script& other) : m_text(other.m_text), m_found(other.m_found) {
  m_index = other.Index() != nullptr ? other.m_index : nullptr;
  if (m_index == nullptr) StartIndexing();
}

Script::Script(Script&& other) noexcept
    : m_text(std::move(other.m_text)),
      m_index(std::move(other.m_index)),
      m_indexing(std::move(other.m_indexing)),
      m_found(std::move(other.m_found)) {
  other.m_found.clear();
  KeepIndexingIfSameCharacters();
}

Script& Script::operator=(const Script& other) {
  if (this != &other) *this = Script(other);
  return *this;
}

Script& Script::operator=(Script&& other) noexcept {
  if (this == &other) return *this;
  StopIndexing();
  m_text = std::move(other.m_text);
  m_index = std::move(other.m_index);
  m_indexing = std::move(other.m_indexing);
  m_found = std::move(other.m_found);
  other.m_found.clear();
  KeepIndexingIfSameCharacters();
  return *this;
}

Script& Script::operator=(std::u16string text) {
  StopIndexing();
  m_index.reset();
  m_found.clear();
  m_text = std::move(text);
  StartIndexing();
  return *this;
}

Script::Script() noexcept = default;
Script::~Script() = default;

void Script::clear() noexcept {
  StopIndexing();
  m_index.reset();
  m_text.clear();
  m_found.clear();
}

void Script::shrink_to_fit() {
  if (m_text.capacity() == m_text.size()) return;
  // The characters move: a build still reading them begins again. A built index keeps, as it
  // holds positions only.
  const bool building = m_indexing != nullptr;
  StopIndexing();
  m_text.shrink_to_fit();
  if (building) StartIndexing();
}

void Script::StartIndexing() {
  if (m_text.size() < kIndexedFrom) return;
  auto indexing = std::make_unique<Indexing>();
  indexing->text = m_text;
  try {
    indexing->thread = std::thread([job = indexing.get()] {
      try {
        job->built = LabelIndex::Build(job->text, &job->stop);
      } catch (const std::bad_alloc&) {
        job->built.reset();  // no room for an index: look-ups scan, as for a short text
      }
      job->done.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    return;  // no thread to spare: look-ups scan
  }
  m_indexing = std::move(indexing);
}

void Script::StopIndexing() noexcept { m_indexing.reset(); }

void Script::KeepIndexingIfSameCharacters() noexcept {
  // A text long enough to be indexed lives on the heap, and its move hands the same characters
  // over, so the thread reads on; were it ever otherwise, the text is left to the scan.
  if (m_indexing != nullptr && m_indexing->text.data() != m_text.data()) StopIndexing();
}

const LabelIndex* Script::Index() const {
  if (m_index == nullptr && m_indexing != nullptr &&
      m_indexing->done.load(std::memory_order_acquire)) {
    if (m_indexing->built.has_value()) {
      m_index = std::make_shared<const LabelIndex>(std::move(*m_indexing->built));
    }
    m_indexing.reset();
  }
  return m_index.get();
}

bool Script::WaitForIndex() const {
  if (m_indexing != nullptr && m_indexing->thread.joinable()) m_indexing->thread.join();
  return Index() != nullptr;
}

std::int32_t Script::Find(std::u16string_view target) const {
  if (const auto known = m_found.find(target); known != m_found.end()) return known->second;
  if (m_found.size() >= kMostKept) m_found.clear();
  std::optional<std::int32_t> found;
  std::size_t compared = 0;
  if (const LabelIndex* index = Index(); index != nullptr) {
    found = index->Find(m_text, target, &compared);
    // An answer that took a few comparisons is as quick to find again as to look up among the
    // kept ones, and keeping it would cost the first jump a copy of its target; one that took
    // many (a label that begins line after line) is kept.
    if (found.has_value() && compared <= kComparedUnkept) return *found;
  }
  if (!found.has_value()) found = FindTarget(m_text, target);
  m_found.emplace(target, *found);
  return *found;
}

}  // namespace engine
