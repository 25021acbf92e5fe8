#include "windowkit/start_up.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace windowkit {

int PrintAndEnd(const char* program, const std::string& text) {
  if (std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "%s: standard output: cannot write: %s\n", program, std::strerror(errno));
  return 1;
}

std::optional<std::string> NoWindowLine(std::string_view program, const QtDisplayOptions& options) {
  const bool waylandPlatform =
      WaylandPlatformIn(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString());
  if (!DisplayAvailable(waylandPlatform, options)) {
    return NoDisplayLine(program, options);
  }
  return TooLittleMemoryLine(program);
}

std::unique_ptr<QTranslator> InstallQtJapanese() {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

}  // namespace windowkit
