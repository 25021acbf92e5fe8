#pragma once
// A message box as the programs' readers know them from Windows: no icon, on the buttons either,
// the text shown exactly as it is, the buttons' words in Japanese, and Ctrl+C copying the box so
// its words can be pasted into a report.

#include <QMessageBox>
#include <QString>

namespace windowkit {

// Makes `box`, with its buttons already in it, a plain box.
void MakePlain(QMessageBox& box);

// What Ctrl+C copies: the title, the text and the buttons (each followed by three spaces)
// between rules.
QString CopyTextOf(const QMessageBox& box);

}  // namespace windowkit
