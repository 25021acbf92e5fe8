#pragma once
// The author's language. Every text that tessivel shows is written in English in the code and
// passed through Tr, which gives its Japanese from the catalogue (po/ja.po) under a Japanese
// locale and the English itself elsewhere. What editors and scripts parse stays untranslated in
// every language: the FILE:LINE:COLUMN form, the words "error" and "warning", option names and
// command words.
//
// A text with parts that vary names them in braces ("line {line}"), and Fill puts the parts in,
// so that a translation may put them in another order; sentences are never built by joining
// pieces whose order a language could want otherwise.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tessivel {

// The domain of tessivel's catalogue: the installed file is LOCALEDIR/ja/LC_MESSAGES/tessivel.mo.
inline constexpr char kTextDomain[] = "tessivel";

// `english` in the language of the locale's messages, or `english` itself when the catalogue is
// not found or holds no translation of it. The text is UTF-8.
const char* Tr(const char* english);

// `text` with each "{name}" replaced by the value given for that name. The values are put in as
// they are, never looked at for braces themselves; a brace that opens no given name stays as
// written.
std::string Fill(std::string_view text,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// A help text from its paragraphs, each passed through Tr on its own (so that a changed
// paragraph needs only its own translation again), joined by empty lines.
std::string Paragraphs(std::initializer_list<const char*> paragraphs);

// A text from its pieces, each passed through Tr on its own, put together as they are: a help
// whose every option is a piece needs one text translated for an option added.
std::string Lines(std::initializer_list<const char*> pieces);

}  // namespace tessivel
