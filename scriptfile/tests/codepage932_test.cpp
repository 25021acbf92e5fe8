// The generated tables against the published table they came from, read here on its own.
#include "scriptfile/codepage932.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scriptfile/scriptcodec.h"

namespace {

using scriptfile::CharOf;
using scriptfile::CodeOf;

struct PublishedTable {
  std::map<int, char16_t> single;  // byte -> character
  std::map<int, char16_t> dbcs;    // lead * 256 + trail -> character
  std::map<int, int> wide;         // character -> bytes (lead * 256 + trail, or the byte)
};

// Reads bestfit932.txt: records of hex fields after section tags, ';' starting a comment.
PublishedTable ReadPublishedTable() {
  std::ifstream file(SCRIPTFILE_TEST_DATA_DIR "/bestfit932.txt", std::ios::binary);
  EXPECT_TRUE(file) << "missing test data";
  PublishedTable table;
  std::string raw, section;
  std::vector<int> leads;
  int lead = 0, remaining = 0;
  while (std::getline(file, raw)) {
    std::istringstream fields(raw.substr(0, raw.find(';')));
    std::string first, second;
    if (!(fields >> first)) continue;
    fields >> second;
    if (first == "MBTABLE" || first == "WCTABLE" || first == "DBCSRANGE") {
      section = first;
    } else if (first == "DBCSTABLE") {
      section = first;
      lead = leads.front();
      leads.erase(leads.begin());
      remaining = std::stoi(second);
    } else if (first == "ENDCODEPAGE") {
      break;
    } else if (first.rfind("0x", 0) == 0) {
      const int key = std::stoi(first, nullptr, 16), value = std::stoi(second, nullptr, 16);
      if (section == "DBCSRANGE" || (section == "DBCSTABLE" && remaining == 0)) {
        section = "DBCSRANGE";
        for (int b = key; b <= value; ++b) leads.push_back(b);
      } else if (section == "MBTABLE") {
        table.single[key] = static_cast<char16_t>(value);
      } else if (section == "DBCSTABLE") {
        table.dbcs[lead * 256 + key] = static_cast<char16_t>(value);
        --remaining;
      } else if (section == "WCTABLE") {
        table.wide[key] = value;
      }
    }
  }
  return table;
}

const PublishedTable& Published() {
  static const PublishedTable table = ReadPublishedTable();
  return table;
}

std::int16_t AsCode(int bytes) {
  return static_cast<std::int16_t>(bytes > 0xFF ? bytes - 65536 : bytes);
}

TEST(CodePage932, PublishedTableIsComplete) {
  // Guards the test's own reader: the table's section counts.
  EXPECT_EQ(Published().single.size(), 196u);
  EXPECT_EQ(Published().wide.size(), 9486u);
  EXPECT_GT(Published().dbcs.size(), 7000u);
}

TEST(CodePage932, EveryCodeDecodesAsPublished) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto it = Published().single.find(byte);
    const char16_t expected = it == Published().single.end() ? u'\u30FB' : it->second;
    EXPECT_EQ(CharOf(byte), expected) << "byte " << byte;
  }
  for (int bytes = 0x100; bytes <= 0xFFFF; ++bytes) {
    const auto it = Published().dbcs.find(bytes);
    const char16_t expected = it == Published().dbcs.end() ? u'\u30FB' : it->second;
    // The same character whether the code is written signed, as the encoder does, or unsigned.
    ASSERT_EQ(CharOf(AsCode(bytes)), expected) << std::hex << "bytes " << bytes;
    ASSERT_EQ(CharOf(bytes), expected) << std::hex << "bytes " << bytes;
  }
}

TEST(CodePage932, EveryCharacterEncodesAsPublished) {
  const std::map<int, int> linuxLookalikes = {{0x301C, 0x8160}, {0x2016, 0x8161}, {0x2212, 0x817C},
                                              {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00AC, 0x81CA},
                                              {0x2014, 0x815C}};
  for (int ch = 0; ch <= 0xFFFF; ++ch) {
    int expected = 0x3F;
    if (const auto it = Published().wide.find(ch); it != Published().wide.end()) {
      expected = it->second;
    } else if (const auto extra = linuxLookalikes.find(ch); extra != linuxLookalikes.end()) {
      expected = extra->second;
    }
    ASSERT_EQ(CodeOf(static_cast<char16_t>(ch)), AsCode(expected)) << std::hex << "U+" << ch;
  }
}

TEST(CodePage932, CodesThatNameNoCharacter) {
  struct Case {
    const char* what;
    std::int32_t code;
  } cases[] = {
      {"lone lead byte 0x81", 0x81},
      {"lone lead byte 0xFC", 0xFC},
      {"unassigned double-byte code 85 40", AsCode(0x8540)},
      {"trail byte out of range 81 20", AsCode(0x8120)},
      {"non-lead first byte 41 42", 0x4142},
  };
  for (const Case& c : cases) EXPECT_EQ(CharOf(c.code), u'\u30FB') << c.what;
}

TEST(CodePage932, SpecialSingleBytes) {
  EXPECT_EQ(CharOf(0x80), u'\u0080');
  EXPECT_EQ(CharOf(0xA0), u'\uF8F0');
  EXPECT_EQ(CharOf(0xFD), u'\uF8F1');
  EXPECT_EQ(CharOf(0xFF), u'\uF8F3');
  EXPECT_EQ(CharOf(0xB1), u'ｱ');
}

// Every character that some code decodes to comes back through the .tvn tokens as itself.
TEST(CodePage932, EveryCharacterRoundTripsThroughTheTokens) {
  std::u16string all;
  for (const auto& [byte, ch] : Published().single) all.push_back(ch);
  for (const auto& [bytes, ch] : Published().dbcs) {
    if (ch != u'\u30FB') all.push_back(ch);
  }
  ASSERT_GT(all.size(), 7000u);
  for (std::size_t at = 0; at < all.size(); at += scriptfile::kMaxEncodeLength) {
    const std::u16string_view chunk =
        std::u16string_view(all).substr(at, scriptfile::kMaxEncodeLength);
    std::string encoded;
    ASSERT_TRUE(scriptfile::EncodeText(chunk, encoded));
    EXPECT_EQ(scriptfile::DecodeScript(encoded), chunk);
    EXPECT_EQ(scriptfile::DecodeScript(encoded + "\r\n"), chunk);
  }
}

}  // namespace

// A character beyond U+FFFF is one character with no code; a lone half of a pair is a unit
// with no code of its own. CodeAt leaves `i` on the character's last unit.
TEST(CodePage932, CodeAtTakesASurrogatePairAsOneCharacter) {
  const struct {
    std::u16string text;
    std::size_t at;
    std::int16_t code;
    std::size_t lastUnit;
  } cases[] = {
      {u"Aあ", 0, 65, 0},
      {u"Aあ", 1, -32096, 1},
      {u"\U0001F600!", 0, scriptfile::kUnmappableCode, 1},
      {u"x\U0001F600", 1, scriptfile::kUnmappableCode, 2},
      {u"\xD83D", 0, scriptfile::kUnmappableCode, 0},  // a high half at the end
      {u"\xD83D"
       u"A",
       0, scriptfile::kUnmappableCode, 0},                   // a high half before a plain unit
      {u"\xDE00\xD83D", 0, scriptfile::kUnmappableCode, 0},  // halves the wrong way round
  };
  for (const auto& c : cases) {
    std::size_t i = c.at;
    EXPECT_EQ(scriptfile::CodeAt(c.text, i), c.code) << c.at;
    EXPECT_EQ(i, c.lastUnit) << c.at;
  }
}
