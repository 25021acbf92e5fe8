#include "windowkit/start_up.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "terminaltext/standard_error.h"
#include "tessivel/translation/language.h"
#include "tessivel/translation/translation.h"

namespace windowkit {

int PrintAndEnd(const char* program, const std::string& text) {
  if (std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0) return 0;
  const int error = errno;
  terminaltext::SayOnStandardError(
      std::string(program) + ": " +
      tessivel::Fill(tessivel::Tr("standard output: cannot write: {cause}"),
                     {{"cause", tessivel::SystemText(error)}}) +
      "\n");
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

namespace {

// Qt's own warnings (qt.qpa.*, a plugin that cannot be loaded) can quote a display name, a file
// name or an environment variable as they stand: they take the programs' one way to standard
// error, in Qt's own form (QT_MESSAGE_PATTERN is kept). A fatal one still ends the process, as
// Qt ends it once the handler returns.
void SayQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  terminaltext::SayOnStandardError(qFormatLogMessage(type, context, message).toStdString() + "\n");
}

}  // namespace

void RouteQtMessages() { qInstallMessageHandler(SayQtMessage); }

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
