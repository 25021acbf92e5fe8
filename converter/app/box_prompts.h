#pragma once
// ConvertPrompts as modal message boxes: titled "tessconv", no icon, plain text.

#include <QWidget>

#include "converter/core/convert_file.h"

namespace converter {

class BoxPrompts final : public ConvertPrompts {
 public:
  // Boxes are modal over `parent`, or stand on their own when it is null (the command line).
  explicit BoxPrompts(QWidget* parent) : m_parent(parent) {}

  void ShowMessage(std::string_view text) override;
  bool AskYesNo(std::string_view question) override;
  void ReportFailure(const ConvertFailure& failure) override;

 private:
  QWidget* m_parent;
};

}  // namespace converter
