#pragma once
// What tessplay and tessconv both do before their windows: answer the help or the version on
// standard output, find out before Qt starts whether a window can be shown at all, and give the
// rest of Qt's own texts in Japanese.

#include <QTranslator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "windowkit/core/display_probe.h"

namespace windowkit {

// The help or the version on standard output: 0 once it is there, 1 when it could not be
// written (a full disk), said on standard error after the name of `program`.
int PrintAndEnd(const char* program, const std::string& text);

// The one line for standard error that says why `program` cannot show a window, asked before Qt
// starts, which would end the process with a core dump and its plugin's text: no display answers
// (where `options`, Qt's own, send the window), or the process may use too little memory for Qt.
// Nothing when a window can be shown.
std::optional<std::string> NoWindowLine(std::string_view program,
                                        const QtDisplayOptions& options = {});

// Qt's own messages (its warnings, qt.qpa.* among them) to standard error the way every other
// message goes there, made harmless for the terminal. Called before the application is made.
void RouteQtMessages();

// The rest of Qt's own texts in Japanese, as the rest of the interface, where Qt's translation is
// installed: what the programs do not word themselves (program_words.h), such as the open-file
// dialog's column names, tips and menus. The translator, installed in the application, must live
// as long as the windows do; nothing when there is no translation.
[[nodiscard]] std::unique_ptr<QTranslator> InstallQtJapanese();

}  // namespace windowkit
