#pragma once
// The Japanese words on the buttons of both programs' boxes and on the player's open-file
// dialog, given by the programs themselves. Qt has these words in a translation that is only
// recommended, so a machine without it would show "Yes" and "No" in a Japanese box; these are
// the very texts that translation gives, so where it is installed nothing changes.

#include <QFileDialog>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

namespace windowkit {

// Gives each of OK, キャンセル, はい(&Y) and いいえ(&N) that `box` has, after its buttons are in
// it, its word; a button the box gets later keeps Qt's. A translator installed after this puts
// Qt's words back (Qt words a box's buttons anew at a language change), so both programs install
// theirs before any box is made.
void GiveButtonWords(QMessageBox& box);

// Gives the dialog's open and cancel buttons and the labels of its folder, name and type boxes
// their words: 開く(&O), キャンセル, アドレス:, ファイル名(&N):, ファイルの種類:.
void GiveDialogWords(QFileDialog& dialog);

// Qt names the open button anew, with its own word, while a folder is chosen in the dialog (the
// button then opens the folder): this answers Qt with the same 開く(&O). The translator, installed
// in the application after Qt's own, must live as long as the dialog does.
[[nodiscard]] std::unique_ptr<QTranslator> InstallDialogWords();

}  // namespace windowkit
