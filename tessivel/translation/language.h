#pragma once
// The programs speak their user's language: the locale's messages (LC_ALL, LC_MESSAGES, LANG, as
// every program reads them) decide, with the catalogue found where the program was installed.
// tessivel, tessplay and tessconv share one catalogue.

#include <filesystem>
#include <string>

namespace tessivel {

// The folder that holds the catalogues (LANGUAGE/LC_MESSAGES/tessivel.mo) for the program at
// `program`: PREFIX/share/locale beside PREFIX/bin, wherever the program was installed (the
// build puts its catalogue in the same place beside its own program); `installed`, the locale
// folder of the prefix the program was built for, when there is no such folder.
std::filesystem::path CatalogueFolder(const std::filesystem::path& program,
                                      const std::filesystem::path& installed);

// Takes the language of the messages and the character set from the environment, and finds the
// catalogue for this program (/proc/self/exe), else in `installed`. The translations and the C
// library's own texts come out in UTF-8, as every other text the programs write, whatever the
// locale's character set.
void UseAuthorsLanguage(const std::filesystem::path& installed);

// A text of the system's own (strerror's) inside a sentence of the catalogue's: quoted, so that a
// text that the system gives in another language than the sentence's stands apart from it.
std::string SystemText(int error);

}  // namespace tessivel
