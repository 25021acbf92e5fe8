#pragma once
// What tessplay and tessconv both do before their windows: answer the help or the version on
// standard output, and give Qt's own texts in Japanese.

#include <QTranslator>
#include <memory>
#include <string>

namespace windowkit {

// The help or the version on standard output: 0 once it is there, 1 when it could not be
// written (a full disk), said on standard error after the name of `program`.
int PrintAndEnd(const char* program, const std::string& text);

// Qt's own texts (the buttons of a box, the open-file dialog) in Japanese, as the rest of the
// interface, where Qt's translation is installed: the translator, installed in the application,
// which must live as long as the windows do; nothing when there is no translation.
[[nodiscard]] std::unique_ptr<QTranslator> InstallQtJapanese();

}  // namespace windowkit
