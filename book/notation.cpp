#include "book/notation.h"

#include "scriptfile/codepage932.h"
#include "utf8/utf8.h"

namespace book {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;
constexpr View kNoteOpen = u"［＃";

// The characters a ruby without ｜ takes as its base, as Aozora Bunko counts them: the kanji,
// and the marks that stand for one (々, 〆, 〇, ヵ, ヶ, and 〓 for a character that cannot be
// shown).
bool IsKanji(char32_t cp) {
  return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x3FFFF) || cp == 0x3005 ||
         cp == 0x3006 || cp == 0x3007 || cp == 0x30F5 || cp == 0x30F6 || cp == kGeta;
}

// The last character of `text`, a surrogate pair read as one; 0 when it is empty.
char32_t LastCharacter(View text) {
  if (text.empty()) return 0;
  std::size_t at = text.size() - 1;
  if (at > 0 && scriptfile::IsSurrogatePairAt(text, at - 1)) --at;
  return utf8::NextCodePoint(text, at);
}

bool IsPageBreak(View note) {
  return note == u"改ページ" || note == u"改丁" || note == u"改見開き" || note == u"改段";
}

// A character the .tvn holds as itself, else the geta mark.
void AppendShown(char32_t cp, std::u16string& out) {
  if (cp != 0 && cp < 0x10000) {
    const auto ch = static_cast<char16_t>(cp);
    if (scriptfile::CharOf(scriptfile::CodeOf(ch)) == ch) {
      out += ch;
      return;
    }
  }
  out += kGeta;
}

// True when `text` holds more than spaces, ordinary or ideographic.
bool HasText(View text) { return text.find_first_not_of(u" \u3000\t") != npos; }

}  // namespace

std::size_t NoteEnd(View line, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at; i < line.size(); ++i) {
    if (line[i] == u'［') ++depth;
    if (line[i] == u'］' && --depth == 0) return i;
  }
  return npos;
}

void NotationReader::ReadNote(View note, NotatedLine& out) {
  out.hadNote = true;
  if (IsPageBreak(note)) {
    out.breaks.push_back(out.text.size());
    return;
  }
  if (note.find(u"見出し") == npos) return;
  if (note.starts_with(u"ここから")) {
    m_inHeadingBlock = true;
    m_blockHeadingTaken = false;
  } else if (note.starts_with(u"ここで")) {
    m_inHeadingBlock = false;
  } else if (note.find(u"終わり") == npos) {
    // ［＃「第一章」は大見出し］ behind its heading, or ［＃中見出し］ in front of it.
    m_headingNote = true;
  }
}

namespace {

bool MayOpen(char16_t ch) {
  return ch == u'※' || ch == u'［' || ch == u'｜' || ch == u'|' || ch == u'《';
}

}  // namespace

void NotationReader::Read(View line, NotatedLine& out) {
  out.text.clear();
  out.breaks.clear();
  out.hadNote = false;
  out.heading = false;
  m_headingNote = false;
  bool inBlock = m_inHeadingBlock;
  std::size_t rubyBase = npos;  // where the base of a ruby opened by ｜ begins in out.text
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Most of a line is text, copied in one go up to what may open a note or a ruby.
    const std::size_t text = i;
    while (i < line.size() && !MayOpen(line[i])) ++i;
    out.text.append(line.substr(text, i - text));
    if (i == line.size()) break;
    const char16_t ch = line[i];
    if (ch == u'※' && line.substr(i + 1).starts_with(kNoteOpen)) {
      if (const std::size_t end = NoteEnd(line, i + 1); end != npos) {
        out.hadNote = true;
        AppendShown(m_gaiji.CharacterOf(line.substr(i + 3, end - i - 3)), out.text);
        i = end;
        continue;
      }
    }
    if (ch == u'［' && line.substr(i).starts_with(kNoteOpen)) {
      if (const std::size_t end = NoteEnd(line, i); end != npos) {
        ReadNote(line.substr(i + 2, end - i - 2), out);
        inBlock = inBlock || m_inHeadingBlock;
        i = end;
        continue;
      }
    }
    // A web novel's half-width bar opens a ruby as Aozora Bunko's full-width one does.
    if (ch == u'｜' || ch == u'|') {
      const std::size_t open = line.find(u'《', i + 1);
      if (open != npos && line.find(u'》', open + 1) != npos) {
        rubyBase = out.text.size();
        continue;
      }
    }
    if (ch == u'《') {
      const std::size_t close = line.find(u'》', i + 1);
      if (close != npos && (rubyBase != npos || IsKanji(LastCharacter(out.text)))) {
        if (m_ruby == Ruby::kParen) {
          out.text += u'（';
          out.text += line.substr(i + 1, close - i - 1);
          out.text += u'）';
        }
        rubyBase = npos;
        i = close;
        continue;
      }
    }
    out.text += ch;
  }
  if (m_headingNote) {
    out.heading = HasText(out.text);
  } else if (inBlock && !m_blockHeadingTaken && HasText(out.text)) {
    out.heading = true;
    m_blockHeadingTaken = true;
  }
}

}  // namespace book
