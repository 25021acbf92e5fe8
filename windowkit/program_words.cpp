/*
 * Two tables pair Qt's button and label identifiers with Japanese words, and two functions write
 * them into a box or dialog that already exists. The dialog's open button also needs a translator,
 * which returns the same constant as the label table, so both routes give one word.
 */
#include "windowkit/program_words.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <array>
#include <utility>

namespace windowkit {
namespace {

// The words as Qt's Japanese translation has them, "&" before the key Alt takes.
const char16_t kOpen[] = u"開く(&O)";
const char16_t kCancel[] = u"キャンセル";

struct ButtonWord {
  QMessageBox::StandardButton button;
  const char16_t* word;
};

constexpr std::array kButtonWords = {
    ButtonWord{QMessageBox::Ok, u"OK"},
    ButtonWord{QMessageBox::Cancel, kCancel},
    ButtonWord{QMessageBox::Yes, u"はい(&Y)"},
    ButtonWord{QMessageBox::No, u"いいえ(&N)"},
};

struct DialogWord {
  QFileDialog::DialogLabel label;
  const char16_t* word;
};

constexpr std::array kDialogWords = {
    DialogWord{QFileDialog::Accept, kOpen},
    DialogWord{QFileDialog::Reject, kCancel},
    DialogWord{QFileDialog::LookIn, u"アドレス:"},
    DialogWord{QFileDialog::FileName, u"ファイル名(&N):"},
    DialogWord{QFileDialog::FileType, u"ファイルの種類:"},
};

// Answers only the word Qt's dialog asks for when it names its open button itself.
class DialogOpenWord final : public QTranslator {
 public:
  // With no file loaded, QTranslator reports itself empty, and Qt would then announce no language
  // change on installing it.
  [[nodiscard]] bool isEmpty() const override { return false; }

  [[nodiscard]] QString translate(const char* context, const char* sourceText,
                                  const char* /*disambiguation*/, int /*n*/) const override {
    if (qstrcmp(context, "QFileDialog") == 0 && qstrcmp(sourceText, "&Open") == 0) {
      return QString::fromUtf16(kOpen);
    }
    // A null string tells Qt to ask the next translator, so other texts keep their translations.
    return {};
  }
};

}  // namespace

void GiveButtonWords(QMessageBox& box) {
  for (const auto& [button, word] : kButtonWords) {
    // A box without this standard button returns null here and the word is skipped.
    if (QAbstractButton* shown = box.button(button)) shown->setText(QString::fromUtf16(word));
  }
}

void GiveDialogWords(QFileDialog& dialog) {
  for (const auto& [label, word] : kDialogWords) {
    dialog.setLabelText(label, QString::fromUtf16(word));
  }
}

std::unique_ptr<QTranslator> InstallDialogWords() {
  auto translator = std::make_unique<DialogOpenWord>();
  // Qt keeps only the pointer and asks the translator installed last first; dropping the returned
  // owner uninstalls it.
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

}  // namespace windowkit
