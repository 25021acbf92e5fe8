#include "engine/label_index.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/script_text.h"
#include "engine/stepping.h"

namespace {

using engine::LabelIndex;

std::string Shown(std::u16string_view text) {
  std::string shown;
  for (const char16_t unit : text) {
    if (unit == u'\r') {
      shown += "\\r";
    } else if (unit == u'\n') {
      shown += "\\n";
    } else {
      shown += static_cast<char>(unit < 0x80 ? unit : u'?');
    }
  }
  return shown;
}

// Hashes that make labels collide, so that the index must tell their lines apart by comparing.
std::uint32_t OneHash(std::u16string_view /*label*/) { return 7; }
std::uint32_t LengthHash(std::u16string_view label) {
  return static_cast<std::uint32_t>(label.size());
}

constexpr LabelIndex::Hasher kHashers[] = {LabelIndex::HashLabel, OneHash, LengthHash};

// Whether a target begins with a label that holds no CR: the targets the index must answer.
bool BeginsWithLabel(std::u16string_view target) {
  if (target.empty() || target[0] != u'[') return false;
  const std::size_t close = target.find(u']');
  return close != std::u16string_view::npos &&
         target.substr(0, close).find(u'\r') == std::u16string_view::npos;
}

// The index answers as a scan of the script does, for every target that begins with a label,
// with any hash; other targets it leaves to the scan.
void ExpectAnswersAsTheScan(std::u16string_view script,
                            const std::vector<std::u16string>& targets) {
  for (const LabelIndex::Hasher hash : kHashers) {
    const std::optional<LabelIndex> index = LabelIndex::Build(script, nullptr, hash);
    ASSERT_TRUE(index.has_value());
    EXPECT_LE(index->BytesKept(), 16 * index->LabelledLines()) << Shown(script);
    for (const std::u16string& target : targets) {
      const std::optional<std::int32_t> found = index->Find(script, target);
      if (BeginsWithLabel(target)) {
        ASSERT_TRUE(found.has_value()) << Shown(target);
        EXPECT_EQ(*found, engine::FindTarget(script, target))
            << Shown(script) << " target " << Shown(target);
      } else {
        EXPECT_FALSE(found.has_value()) << Shown(target);
      }
    }
  }
}

// The shapes a labelled line takes, and targets that begin with their labels or only look so.
TEST(LabelIndex, FindsTheFirstLineThatBeginsWithTheTarget) {
  const std::u16string scripts[] = {
      u"[a]start\r\n[b]B\r\n[a]A\r\n[a]again\r\n[ab]AB\r\n",
      u"[x]rest\r\n[x]\r\n[x]rest and more\r\n[x]rest\r\n",
      u"top\r\n[a]]two\r\n[a]]\r\n[a]x]y\r\n",
      u"top\r[a]only CR\r\n\n[a]behind LF\r\n[a]after CR LF\r\n",
      u"top\r\n[a\r\n]b\r\n[a]\r\n[]empty\r\n[\r\n",
      u"top\r\n[last]",
      u"[only at the start]\r\n",
      u"",
      u"\r\n[a]\r\n",
  };
  const std::vector<std::u16string> targets = {u"[none]",
                                               u"[a]",
                                               u"[a]A",
                                               u"[a]again",
                                               u"[a",
                                               u"[ab]",
                                               u"[b]",
                                               u"[x]",
                                               u"[x]rest",
                                               u"[x]rest and",
                                               u"[x]restx",
                                               u"[a]]",
                                               u"[a]]two",
                                               u"[a]x]y",
                                               u"[a]x]",
                                               u"[a]]]",
                                               u"[a\r\n]b",
                                               u"[]",
                                               u"[]empty",
                                               u"[",
                                               u"[last]",
                                               u"[last]\r",
                                               u"[only at the start]",
                                               u"",
                                               u"a]",
                                               u"top"};
  for (const std::u16string& script : scripts) ExpectAnswersAsTheScan(script, targets);

  // Many lines of one label, told apart by what follows it: the first that the target begins
  // must win over the later ones however many share its hash.
  std::u16string many;
  for (int line = 0; line < 100; ++line) {
    many += line % 3 == 0 ? u"[a]" : line % 3 == 1 ? u"[b]" : u"[ab]";
    many += static_cast<char16_t>(u'0' + line % 7);
    many += u"\r\n";
  }
  ExpectAnswersAsTheScan(many, {u"[a]", u"[a]3", u"[b]5", u"[ab]6", u"[ab]", u"[b]7", u"[a]0"});

  // Enough labels that their hashes fill many runs of the index's directory, each label thrice.
  std::u16string labels;
  std::vector<std::u16string> named = {u"[none]", u"[1000]"};
  for (int line = 0; line < 900; ++line) {
    const std::u16string label = u"[" + std::u16string(1, static_cast<char16_t>(u'0' + line % 10)) +
                                 static_cast<char16_t>(u'0' + line / 10 % 30) + u"]";
    labels += label + static_cast<char16_t>(u'a' + line / 300) + u"\r\n";
    if (line % 7 == 0) named.push_back(label + static_cast<char16_t>(u'a' + line % 3));
    if (line % 5 == 0) named.push_back(label);
  }
  ExpectAnswersAsTheScan(labels, named);
}

// Scripts of few characters, so that labels, line breaks and brackets meet in every way, and
// targets cut from them and made up.
TEST(LabelIndex, AnswersAsTheScanOnRandomScripts) {
  std::mt19937 random(20270104);
  const char16_t alphabet[] = {u'[', u']', u'a', u'b', u'\r', u'\n', u'\r', u'\n', u'['};
  std::uniform_int_distribution<std::size_t> unit(0, std::size(alphabet) - 1);
  for (int round = 0; round < 300; ++round) {
    std::u16string script;
    const std::size_t length =
        std::uniform_int_distribution<std::size_t>(0, round % 2 == 0 ? 40 : 400)(random);
    for (std::size_t at = 0; at < length; ++at) script += alphabet[unit(random)];
    std::vector<std::u16string> targets;
    for (std::size_t at = script.find(u'['); at != std::u16string::npos;
         at = script.find(u'[', at + 1)) {
      targets.push_back(
          script.substr(at, std::uniform_int_distribution<std::size_t>(1, 8)(random)));
    }
    for (int made = 0; made < 10; ++made) {
      std::u16string target = u"[";
      const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 5)(random);
      for (std::size_t at = 0; at < size; ++at) target += alphabet[unit(random)];
      targets.push_back(target);
    }
    ExpectAnswersAsTheScan(script, targets);
  }
}

TEST(LabelIndex, BuildStopsWhenAskedTo) {
  const std::atomic<bool> stop{true};
  EXPECT_FALSE(LabelIndex::Build(u"a\r\n[a]\r\n", &stop).has_value());
}

// A script long enough to be indexed: `lines` behind a first line that pads it.
std::u16string LongScript(std::u16string_view lines) {
  std::u16string script(engine::Script::kIndexedFrom, u'.');
  script += u"\r\n";
  script += lines;
  return script;
}

const std::vector<std::u16string> kLookups = {
    u"[none]", u"[a]", u"[a]",  u"[b]", u"[a",   u"[none]", u"[ab]",
    u"[c",     u"[c]", u"[a]A", u"[x]", u"\n",   u"[a]",    u"[tail]",
    u"[c]",    u"...", u"[r]y", u"[r]", u"[r]y", u"[r]z",   u"[r]z"};

void ExpectFindsAsTheScan(const engine::Script& script, std::u16string_view text,
                          const char* what) {
  for (const std::u16string& target : kLookups) {
    EXPECT_EQ(script.Find(target), engine::FindTarget(text, target)) << what << Shown(target);
  }
}

// A long script finds its targets through its index, in any order and again, and so do its
// copies and what it is moved into; a text that replaces it, while its index is still built or
// after, is answered from its own lines.
TEST(ScriptIndex, AnswersAsTheScanThroughCopiesMovesAndNewTexts) {
  std::u16string repeated;  // a label that begins many lines, which the index compares in turn
  for (int line = 0; line < 20; ++line) repeated += u"[r]x\r\n";
  const std::u16string first = LongScript(u"[a]A\r\n[ab]AB\r\n[a]again\r\n[b]B\r\n[c\r\n" +
                                          repeated + u"[r]y\r\n[x]X\r\n[tail]");
  const std::u16string second = LongScript(u"[b]B\r\n[none]now\r\n[a]\r\n[c]C\r\n");

  engine::Script script(first);
  const engine::Script copiedWhileBuilt = script;
  ExpectFindsAsTheScan(script, first, "while built ");
  ASSERT_TRUE(script.WaitForIndex());
  ExpectFindsAsTheScan(script, first, "indexed ");
  ExpectFindsAsTheScan(copiedWhileBuilt, first, "copied while built ");

  const engine::Script copy = script;
  engine::Script moved = std::move(script);
  ExpectFindsAsTheScan(copy, first, "copy ");
  ExpectFindsAsTheScan(moved, first, "moved ");

  moved = second;
  EXPECT_TRUE(moved.WaitForIndex());
  ExpectFindsAsTheScan(moved, second, "new text ");
  moved = first;
  moved = second;  // replaces the text while the first's index may still be built
  ExpectFindsAsTheScan(moved, second, "replaced while built ");
  moved.WaitForIndex();
  ExpectFindsAsTheScan(moved, second, "replaced ");

  engine::Script assigned;
  assigned = copy;
  ExpectFindsAsTheScan(assigned, first, "assigned ");
  engine::Script movedWhileBuilt(second);
  engine::Script into(std::move(movedWhileBuilt));
  ExpectFindsAsTheScan(into, second, "moved while built ");
  EXPECT_TRUE(into.WaitForIndex());
  ExpectFindsAsTheScan(into, second, "moved while built, indexed ");

  std::u16string roomy = second;
  roomy.reserve(roomy.size() * 2);
  engine::Script shrunk(std::move(roomy));
  shrunk.shrink_to_fit();
  EXPECT_TRUE(shrunk.WaitForIndex());
  ExpectFindsAsTheScan(shrunk, second, "shrunk ");

  into.clear();
  EXPECT_FALSE(into.WaitForIndex());
  EXPECT_EQ(into.Find(u"[a]"), 0);
  EXPECT_FALSE(engine::Script(u"a\r\n[a]\r\n").WaitForIndex());
}

}  // namespace
