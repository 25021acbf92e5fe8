#include "storyfiles/story_script.h"

#include <algorithm>
#include <array>
#include <memory>

#include "scriptfile/codepage932.h"
#include "scriptfile/scriptcodec.h"

namespace storyfiles {
namespace {

constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

constexpr std::size_t kMarkBytes = 3;

// What the player gets of each character: its code page 932 code's character. One table of
// UTF-16 units, one of code page 932's single bytes and one of its double-byte codes, so that a
// character costs one lookup.
class ScriptChars {
 public:
  ScriptChars() {
    for (std::size_t unit = 0; unit < m_ofUnit.size(); ++unit) {
      m_ofUnit[unit] = scriptfile::CharOf(scriptfile::CodeOf(static_cast<char16_t>(unit)));
    }
    for (int b = 0; b < 0x100; ++b) {
      m_ofByte[static_cast<std::size_t>(b)] = Twice(b);
      if (Twice(b) != scriptfile::CharOf(b)) {
        SetBit(m_byteChanged, static_cast<std::size_t>(b));
        m_codePage932Changes = true;
      }
    }
    for (int lead = 0x80; lead < 0x100; ++lead) {
      for (int trail = 0; trail < 0x100; ++trail) {
        const int code = lead * 256 + trail;
        m_ofPair[PairAt(lead, trail)] = Twice(code);
        if (Twice(code) != scriptfile::CharOf(code)) {
          SetBit(m_pairChanged, PairAt(lead, trail));
          m_codePage932Changes = true;
        }
      }
    }
  }

  char16_t OfUnit(char16_t unit) const { return m_ofUnit[unit]; }
  // Whether the player gets the character of a code otherwise than as written.
  bool ByteChanged(unsigned char b) const { return Bit(m_byteChanged, b); }
  bool PairChanged(unsigned char lead, unsigned char trail) const {
    return Bit(m_pairChanged, PairAt(lead, trail));
  }
  // Whether any code page 932 code does: none does in the published table, so that a code page
  // 932 text is not looked at for changes character by character.
  bool CodePage932Changes() const { return m_codePage932Changes; }
  char16_t OfByte(unsigned char b) const { return m_ofByte[b]; }
  char16_t OfPair(unsigned char lead, unsigned char trail) const {
    return m_ofPair[PairAt(lead, trail)];
  }

 private:
  static char16_t Twice(int code) {
    return scriptfile::CharOf(scriptfile::CodeOf(scriptfile::CharOf(code)));
  }
  static std::size_t PairAt(int lead, int trail) {
    return static_cast<std::size_t>(lead - 0x80) * 0x100 + static_cast<std::size_t>(trail);
  }

  template <std::size_t N>
  static bool Bit(const std::array<std::uint64_t, N>& bits, std::size_t at) {
    return (bits[at >> 6] >> (at & 63)) & 1u;
  }
  template <std::size_t N>
  static void SetBit(std::array<std::uint64_t, N>& bits, std::size_t at) {
    bits[at >> 6] |= std::uint64_t{1} << (at & 63);
  }

  std::array<char16_t, 0x10000> m_ofUnit{};
  std::array<std::uint64_t, 0x100 / 64> m_byteChanged{};
  std::array<std::uint64_t, std::size_t{0x80} * 0x100 / 64> m_pairChanged{};
  bool m_codePage932Changes = false;
  std::array<char16_t, 0x100> m_ofByte{};
  std::array<char16_t, std::size_t{0x80} * 0x100> m_ofPair{};
};

const ScriptChars& Chars() {
  static const auto chars = std::make_unique<const ScriptChars>();
  return *chars;
}

// The script of a run of bytes, written into a buffer of the stack and appended to the script
// in large pieces; a line end writes two units, anything else one.
constexpr std::size_t kRunBytes = std::size_t{1} << 14;

}  // namespace

void StoryTextFormPieces::Add(std::string_view bytes) {
  m_utf8.Add(bytes);
  if (!m_carriageReturn) m_carriageReturn = bytes.find('\r') != std::string_view::npos;
}

bool StoryTextFormPieces::Settled() const {
  return m_carriageReturn && (m_utf8.Marked() || m_utf8.Broken());
}

StoryTextForm StoryTextFormPieces::Form() const {
  StoryTextForm form;
  form.marked = m_utf8.Marked();
  // Well-formed UTF-8 that is all ASCII reads the same either way.
  form.encoding =
      form.marked || m_utf8.WellFormed() ? StoryEncoding::kUtf8 : StoryEncoding::kCodePage932;
  form.ends = m_carriageReturn ? LineEnds::kCrLfOrCr : LineEnds::kLf;
  return form;
}

StoryTextForm StoryTextFormOf(std::string_view bytes) {
  StoryTextFormPieces pieces;
  pieces.Add(bytes);
  return pieces.Form();
}

StoryScriptPieces::StoryScriptPieces(const StoryTextForm& form, std::u16string& script,
                                     std::vector<ScriptChange>* changes)
    : m_form(form),
      m_script(script),
      m_changes(changes),
      m_markLeft(form.marked ? kMarkBytes : 0) {}

// The writing of one run: its characters and line ends as the story's line-end rule reads them.
namespace {

struct RunWriter {
  char16_t* out;
  std::size_t& lineUnits;
  bool& lineBegun;
  bool& afterCarriageReturn;
  std::size_t& line;
  LineEnds ends;
  // For a checker: the first line too long, which stops nothing, and the characters the script
  // does not hold as written, the run beginning at the script's place `base`.
  std::size_t& longLine;
  std::vector<ScriptChange>* changes;
  std::size_t base;
  const char16_t* runStart;

  // A line that has grown too long: false, unless a checker reads on.
  bool Over() {
    if (changes == nullptr) return false;
    if (longLine == 0) longLine = line;
    return true;
  }
  // The character about to be put is `written` as the author wrote it.
  void Changed(char32_t written) {
    changes->push_back(
        {static_cast<std::uint32_t>(base + static_cast<std::size_t>(out - runStart)), written});
  }
  // The code page 932 characters from `p` on, up to a CR or an LF, the run's end or a lead byte
  // that the bytes (ending at `end`) may cut: each a lookup, with the line's count kept as they
  // go. Returns where it stopped; what the line's length says is for the caller to ask.
  const unsigned char* CodePage932Run(const unsigned char* p, const unsigned char* runEnd,
                                      const unsigned char* end, const ScriptChars& chars) {
    char16_t* const first = out;
    const bool tell = changes != nullptr && chars.CodePage932Changes();
    while (p < runEnd) {
      const unsigned char b = *p;
      if (b == '\r' || b == '\n') break;
      if (IsLeadByte(b)) {
        if (p + 1 >= end) break;
        if (IsTrailByte(p[1])) {
          if (tell && chars.PairChanged(b, p[1])) Changed(scriptfile::CharOf(b * 256 + p[1]));
          *out++ = chars.OfPair(b, p[1]);
          p += 2;
          continue;
        }
      }
      if (tell && chars.ByteChanged(b)) Changed(scriptfile::CharOf(b));
      *out++ = chars.OfByte(b);
      ++p;
    }
    if (out != first) {
      lineUnits += static_cast<std::size_t>(out - first);
      lineBegun = true;
      afterCarriageReturn = false;
    }
    return p;
  }
  // A line end; false when the line it ends is too long.
  bool EndLine() {
    if (lineUnits > scriptfile::kLongestLine && !Over()) return false;
    *out++ = u'\r';
    *out++ = u'\n';
    lineUnits = 0;
    lineBegun = false;
    return true;
  }
  // A character of `units` UTF-16 units of the author's text; false when its line is too long.
  bool Put(char16_t ch, std::size_t units) {
    *out++ = ch;
    lineUnits += units;
    lineBegun = true;
    afterCarriageReturn = false;
    return lineUnits <= scriptfile::kLongestLine || Over();
  }
  // A byte that stands for itself in both encodings: a CR or an LF as the line-end rule reads
  // it, anything else as the character `ch`. False when its line is too long.
  bool Single(unsigned char b, char16_t ch) {
    bool ended = false;
    if ((b == '\r' || b == '\n') && LineEndByte(b, ended)) {
      if (!ended) return true;
      if (!EndLine()) return false;
      ++line;
      return true;
    }
    return Put(ch, 1);
  }
  // The byte `b` when it is a CR or an LF: true when it was taken as a line end (or as the LF of
  // a CR LF); `ended` tells whether a line ended.
  bool LineEndByte(unsigned char b, bool& ended) {
    ended = false;
    if (ends == LineEnds::kLf) {
      if (b != '\n') return false;
      ended = true;
      return true;
    }
    if (b == '\r') {
      afterCarriageReturn = true;
      ended = true;
      return true;
    }
    if (b == '\n' && afterCarriageReturn) {
      afterCarriageReturn = false;
      return true;
    }
    return false;
  }
};

}  // namespace

std::size_t StoryScriptPieces::DecodeUtf8(std::string_view bytes, bool last) {
  const ScriptChars& chars = Chars();
  std::array<char16_t, 2 * kRunBytes + 4> run;
  std::size_t at = 0;
  while (at < bytes.size() && !Stopped()) {
    RunWriter writer{run.data(),  m_lineUnits, m_lineBegun, m_afterCarriageReturn, m_line,
                     m_form.ends, m_longLine,  m_changes,   m_script.size(),       run.data()};
    const std::size_t runEnd = std::min(bytes.size(), at + kRunBytes);
    bool cut = false;
    while (at < runEnd) {
      const auto b = static_cast<unsigned char>(bytes[at]);
      bool fits = true;
      if (b < 0x80) {
        if (m_changes != nullptr && chars.OfUnit(b) != b) writer.Changed(b);
        fits = writer.Single(b, chars.OfUnit(b));
        ++at;
      } else {
        const std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                                   : b >= 0xE0 && b <= 0xEF ? 3
                                   : b >= 0xF0 && b <= 0xF4 ? 4
                                                            : 0;
        if (length != 0 && !last && bytes.size() - at < length) {
          cut = true;  // the rest of the character is in the next piece
          break;
        }
        char32_t cp = 0;
        const std::size_t taken = utf8::NextUtf8(bytes, at, cp);
        if (taken == 0) {
          if (m_changes != nullptr && chars.OfUnit(u'\uFFFD') != u'\uFFFD') writer.Changed(0xFFFD);
          fits = writer.Put(chars.OfUnit(u'\uFFFD'), 1);
          ++at;
        } else if (cp < 0x10000) {
          const char16_t shown = chars.OfUnit(static_cast<char16_t>(cp));
          if (m_changes != nullptr && shown != cp) writer.Changed(cp);
          fits = writer.Put(shown, 1);
          at += taken;
        } else {
          if (m_changes != nullptr) writer.Changed(cp);
          // A character beyond U+FFFF: two units of the author's text, one "?" of the script.
          fits = writer.Put(scriptfile::CharOf(scriptfile::kUnmappableCode), 2);
          at += taken;
        }
      }
      if (!fits) {
        m_longLine = m_line;
        break;
      }
    }
    m_script.append(run.data(), static_cast<std::size_t>(writer.out - run.data()));
    if (cut) break;
  }
  return at;
}

std::size_t StoryScriptPieces::DecodeCodePage932(std::string_view bytes, bool last) {
  const ScriptChars& chars = Chars();
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = begin + bytes.size();
  std::array<char16_t, 2 * kRunBytes + 4> run;
  const unsigned char* p = begin;
  while (p < end && !Stopped()) {
    RunWriter writer{run.data(),  m_lineUnits, m_lineBegun, m_afterCarriageReturn, m_line,
                     m_form.ends, m_longLine,  m_changes,   m_script.size(),       run.data()};
    const unsigned char* const runEnd = std::min(end, p + kRunBytes);
    bool cut = false;
    while (p < runEnd) {
      // Most bytes are characters of a line: taken as a run, the rest one at a time below.
      p = writer.CodePage932Run(p, runEnd, end, chars);
      if (m_lineUnits > scriptfile::kLongestLine && !writer.Over()) {
        m_longLine = m_line;
        break;
      }
      if (p >= runEnd) break;
      const unsigned char b = *p;
      bool fits = true;
      if (IsLeadByte(b)) {
        if (p + 1 == end && !last) {
          cut = true;  // its trail byte, if any, is in the next piece
          break;
        }
        if (p + 1 < end && IsTrailByte(p[1])) {
          if (m_changes != nullptr && chars.PairChanged(b, p[1])) {
            writer.Changed(scriptfile::CharOf(b * 256 + p[1]));
          }
          fits = writer.Put(chars.OfPair(b, p[1]), 1);
          p += 2;
        } else {
          if (m_changes != nullptr && chars.ByteChanged(b)) writer.Changed(scriptfile::CharOf(b));
          fits = writer.Put(chars.OfByte(b), 1);
          ++p;
        }
      } else {
        if (m_changes != nullptr && chars.ByteChanged(b)) writer.Changed(scriptfile::CharOf(b));
        fits = writer.Single(b, chars.OfByte(b));
        ++p;
      }
      if (!fits) {
        m_longLine = m_line;
        break;
      }
    }
    m_script.append(run.data(), static_cast<std::size_t>(writer.out - run.data()));
    if (cut) break;
  }
  return static_cast<std::size_t>(p - begin);
}

bool StoryScriptPieces::Take(std::string_view bytes, bool last) {
  const auto decode = [&](std::string_view part, bool ends) {
    return m_form.encoding == StoryEncoding::kUtf8 ? DecodeUtf8(part, ends)
                                                   : DecodeCodePage932(part, ends);
  };
  if (!m_carried.empty()) {
    // The character the last piece cut, finished with the first bytes of this one: a character
    // is four bytes at the most.
    const std::size_t carried = m_carried.size();
    m_carried.append(bytes.substr(0, 4));
    const std::size_t taken = decode(m_carried, last && bytes.size() <= 4);
    if (Stopped()) return false;
    if (taken < carried) {
      m_carried.erase(0, taken);
      return true;  // this piece is too short to finish it: all of it is carried
    }
    bytes.remove_prefix(taken - carried);
    m_carried.clear();
  }
  const std::size_t taken = decode(bytes, last);
  if (Stopped()) return false;
  m_carried.assign(bytes.substr(taken));
  return true;
}

bool StoryScriptPieces::Add(std::string_view bytes) {
  if (Stopped()) return false;
  const std::size_t mark = std::min(m_markLeft, bytes.size());
  m_markLeft -= mark;
  bytes.remove_prefix(mark);
  return bytes.empty() || Take(bytes, false);
}

bool StoryScriptPieces::End() {
  if (Stopped()) return false;
  if (!m_carried.empty()) {
    const std::string carried = std::move(m_carried);
    m_carried.clear();
    if (!Take(carried, true)) return false;
  }
  // The last line, when no line end closes it.
  if (m_lineBegun) {
    if (m_lineUnits > scriptfile::kLongestLine) {
      if (m_longLine == 0) m_longLine = m_line;
      if (Stopped()) return false;
    }
    m_script += u"\r\n";
    m_lineBegun = false;
  }
  return true;
}

StoryScript StoryScriptOf(std::string_view bytes, ScriptFor purpose) {
  StoryScript story;
  // Every byte is a unit at the most, and a line end two: pages of the room that stay unused are
  // never touched.
  story.script.reserve(2 * bytes.size() + 2);
  StoryScriptPieces pieces(StoryTextFormOf(bytes), story.script,
                           purpose == ScriptFor::kChecking ? &story.changes : nullptr);
  if (!pieces.Add(bytes) || !pieces.End()) story.script = {};
  story.longLine = pieces.LongLine();
  return story;
}

std::size_t AppendScriptOfLines(std::u16string_view lines, std::u16string& script) {
  const ScriptChars& chars = Chars();
  const std::size_t from = script.size();
  // Every unit gives one at the most, and an LF two.
  script.resize(from + 2 * lines.size() + 2);
  char16_t* out = script.data() + from;
  std::size_t line = 1;
  std::size_t longLine = 0;
  std::size_t lineUnits = 0;
  const auto endLine = [&] {
    if (lineUnits > scriptfile::kLongestLine && longLine == 0) longLine = line;
    *out++ = u'\r';
    *out++ = u'\n';
    lineUnits = 0;
    ++line;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const char16_t unit = lines[i];
    if (unit == u'\n') {
      endLine();
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      *out++ = chars.OfUnit(unit);
      ++lineUnits;
    } else if (scriptfile::IsSurrogatePairAt(lines, i)) {
      // A character beyond U+FFFF: two units of the author's text, one "?" of the script.
      *out++ = scriptfile::CharOf(scriptfile::kUnmappableCode);
      lineUnits += 2;
      ++i;
    } else {
      *out++ = chars.OfUnit(u'\uFFFD');
      ++lineUnits;
    }
  }
  if (!lines.empty() && lines.back() != u'\n') endLine();
  script.resize(static_cast<std::size_t>(out - script.data()));
  return longLine;
}

std::size_t WrittenLine(std::u16string_view line, std::size_t start, const ScriptChange* changes,
                        const ScriptChange* end, std::u16string& written) {
  written.clear();
  std::size_t from = 0;  // in the line: what is not yet copied
  const ScriptChange* change = changes;
  for (; change != end && change->at < start + line.size(); ++change) {
    const std::size_t at = change->at - start;
    written.append(line.substr(from, at - from));
    if (change->written > 0xFFFF) {
      written += static_cast<char16_t>(0xD800 + ((change->written - 0x10000) >> 10));
      written += static_cast<char16_t>(0xDC00 + ((change->written - 0x10000) & 0x3FF));
    } else {
      written += static_cast<char16_t>(change->written);
    }
    from = at + 1;
  }
  written.append(line.substr(from));
  return static_cast<std::size_t>(change - changes);
}

}  // namespace storyfiles
