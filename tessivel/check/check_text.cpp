// The text of a line: characters the .tvn cannot hold, lines too long, line feeds that end no
// line, titles wider than the strip, markers typed full-width, labels behind a space that is not
// trimmed.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "scriptfile/codepage932.h"
#include "scriptfile/scriptcodec.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/check/check_core.h"
#include "tessivel/translation/translation.h"

namespace tessivel::check {

// Characters that the .tvn cannot hold as written. One with no code at all becomes "?"; one that
// the code page writes as a single-byte stand-in (é as e) reads back as that stand-in. The
// full-width forms that stand in for the JIS characters Linux input methods type (〜 for ～) look
// the same to the reader and are not reported.
void CheckCharacters(const Line& line, LineFindings& out) {
  // An author's line that is the script's own holds every character as written.
  if (!line.hasAuthor || line.author.data() == line.text.data()) return;
  const View text = line.author;
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++column) {
    const char32_t cp = scriptfile::IsSurrogatePairAt(text, i)
                            ? 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) +
                                  (static_cast<char32_t>(text[i + 1]) - 0xDC00)
                            : text[i];
    const std::int16_t code = scriptfile::CodeAt(text, i);
    const char16_t readBack = scriptfile::CharOf(code);
    if (readBack == cp || code < 0) continue;
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    const std::string what = cp == 0xFFFD
                                 ? std::string(Tr("a malformed UTF-8 sequence (read as U+FFFD)"))
                                 : Fill(Tr("character {code}"), {{"code", name}});
    if (code == scriptfile::kUnmappableCode) {
      out.Add(column, Severity::kError,
              Fill(Tr("{what} has no code page 932 code: the reader sees \"?\" in its place"),
                   {{"what", what}}));
    } else {
      out.Add(column, Severity::kWarning,
              Fill(Tr("{what} has no code page 932 code of its own: the reader sees {shown} in its "
                      "place"),
                   {{"what", what}, {"shown", Quote(View(&readBack, 1))}}));
    }
  }
}

void CheckLength(const Line& line, LineFindings& out) {
  const View text = line.Written();
  if (text.size() <= scriptfile::kLongestLine) return;
  // The column of the first character over the limit, counting a surrogate pair as one.
  std::size_t column = 0;
  for (std::size_t i = 0; i < scriptfile::kLongestLine; ++i, ++column) {
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < scriptfile::kLongestLine) ++i;
  }
  out.Add(
      column, Severity::kError,
      Fill(line.hasAuthor ? Tr("line of {length} characters: a line holds at most {longest}, so "
                               "the converter refuses the story")
                          : Tr("line of {length} characters: a line holds at most {longest}, "
                               "more than the converter ever writes"),
           {{"length", std::to_string(text.size())},
            {"longest", std::to_string(scriptfile::kLongestLine)}}));
}

// A line feed without CR does not end a line for the converter: the reader gets the lines
// around it as one.
void CheckLineFeeds(const Line& line, LineFindings& out) {
  if (!line.holdsFeed) return;
  const std::size_t feed = line.Written().find(u'\n');
  if (feed == npos) return;
  out.Add(
      feed, Severity::kError,
      Tr("line feed without CR: only CR LF or CR end a line, so the reader gets all the text up "
         "to the next CR as one line (save the story with CR LF line ends)"));
}

namespace {

// The strip's title bar shows about 60 columns of a title, a full-width character taking two: at
// 96 dpi, with fonts-noto-cjk, openbox's default theme leaves 340 pixels for the title and
// mutter's 401, 30 full-width characters either way (11 and 13 pixels each). Xfce's xfwm4 (318)
// and KDE's Breeze (271) show less, so the warning is the least a reader loses.
constexpr std::size_t kTitleColumns = 60;

}  // namespace

// A title wider than the strip: the reader does not see its end. The title is what the step
// leaves in the title bar: the display text, or the text in front of "::" when the end word
// stops the story before the jump part is taken off.
void CheckTitleWidth(const Line& line, LineFindings& out) {
  // A line too long to convert is an error of its own; its title is never shown.
  if (line.Written().size() > scriptfile::kLongestLine) return;
  const engine::LineParts& parts = line.parts;
  const View title = line.commands.ends && parts.HasCommand() ? parts.beforeCommand : parts.display;
  if (title.size() * 2 <= kTitleColumns) return;  // no character takes more than two columns
  std::size_t columns = 0;
  std::size_t hidden = npos;  // the first character that does not fit
  for (std::size_t i = 0; i < title.size(); ++i) {
    // A title holds only characters with a code page 932 code, none of which takes no column.
    // Kana and kanji, most of a Japanese title, are full-width: not asked one by one.
    const char16_t ch = title[i];
    const bool wide = (ch >= u'\u4E00' && ch <= u'\u9FFF') ||
                      (ch >= u'\u3041' && ch <= u'\u3096') || (ch >= u'\u30A1' && ch <= u'\u30FA');
    columns += wide ? 2 : static_cast<std::size_t>(terminaltext::DisplayWidth(ch));
    if (columns > kTitleColumns && hidden == npos) hidden = i;
  }
  if (hidden == npos) return;
  out.Add(line.At(title) + hidden, Severity::kWarning,
          Fill(Tr("title of {columns} columns (a full-width character takes two): the strip shows "
                  "{shown}, so the reader does not see it from here on"),
               {{"columns", std::to_string(columns)}, {"shown", std::to_string(kTitleColumns)}}));
}

// Markers typed in their full-width forms, as a Japanese input method gives them, are story text:
// the reader sees them in the title.
void CheckLookAlikes(const Line& line, LineFindings& out) {
  static constexpr std::array<std::pair<View, View>, 3> kLookAlikes{
      {{u"\uFF1F\uFF1F", u"??"}, {u"\uFF1A\uFF1A", u"::"}, {u"\uFF1E\uFF1E", u">>"}}};
  const View display = line.parts.display;
  // Their characters, U+FF1A, U+FF1E and U+FF1F, share all but their last four bits; nearly no
  // line holds any of that row.
  if (std::none_of(display.begin(), display.end(),
                   [](char16_t ch) { return (ch & 0xFFF0) == 0xFF10; })) {
    return;
  }
  for (const auto& [wide, marker] : kLookAlikes) {
    if (const std::size_t at = display.find(wide); at != npos) {
      out.Add(line.At(display) + at, Severity::kWarning,
              Fill(Tr("full-width {wide} is story text, not the marker {marker}: the reader sees "
                      "it in the title"),
                   {{"wide", Quote(wide)}, {"marker", Quote(marker)}}));
    }
  }
}

// A label behind an ideographic space or a tab is no label: only ordinary spaces are trimmed.
void CheckIndentedLabel(const Line& line, LineFindings& out) {
  const engine::LineParts& parts = line.parts;
  if (parts.HasLabel() || parts.line.empty()) return;
  const std::size_t first = parts.line.find_first_not_of(u"\u3000\t ");
  if (first == 0 || first == npos || parts.line[first] != u'[') return;
  const std::size_t close = parts.line.find(u']', first);
  if (close == npos) return;
  out.Add(line.At(parts.line), Severity::kWarning,
          Fill(parts.line[0] == u'\t'
                   ? Tr("a tab in front of {label}: only ordinary spaces are trimmed, so it is no "
                        "label, and the reader sees it")
                   : Tr("an ideographic space in front of {label}: only ordinary spaces are "
                        "trimmed, so it is no label, and the reader sees it"),
               {{"label", Quote(parts.line.substr(first, close - first + 1))}}));
}

}  // namespace tessivel::check
