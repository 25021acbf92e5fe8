#include "tessivel/translation/language.h"

#include <libintl.h>

#include <clocale>
#include <cstring>
#include <system_error>

#include "terminaltext/standard_error.h"
#include "tessivel/translation/translation.h"

namespace tessivel {

std::filesystem::path CatalogueFolder(const std::filesystem::path& program,
                                      const std::filesystem::path& installed) {
  std::error_code error;
  std::filesystem::path beside = program.parent_path().parent_path() / "share" / "locale";
  if (!program.empty() && std::filesystem::is_directory(beside, error)) return beside;
  return installed;
}

void UseAuthorsLanguage(const std::filesystem::path& installed) {
  // The messages in which the C library's own texts (strerror) come, and the character set; those
  // texts are taken in UTF-8 whatever the locale's character set is (EUC-JP, say), as the
  // translations are. Numbers and the rest keep the "C" locale.
  std::setlocale(LC_MESSAGES, "");
  std::setlocale(LC_CTYPE, "");
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = CatalogueFolder(program, installed);
  bindtextdomain(kTextDomain, folder.c_str());
  bind_textdomain_codeset(kTextDomain, "UTF-8");
  terminaltext::TakeSystemTextsInUtf8();
}

std::string SystemText(int error) {
  return Fill(Tr("\"{text}\""), {{"text", std::strerror(error)}});
}

}  // namespace tessivel
