#pragma once
// How the open-file dialog is set up each time a story is chosen.

#include <string_view>

namespace player {

struct OpenDialogSettings {
  std::u16string_view title;
  // The one filter entry: its description and its pattern.
  std::u16string_view filterDescription;
  std::u16string_view filterPattern;
  // The name the dialog starts with.
  std::u16string_view fileName;
  // A typed name that does not exist still comes back, so that opening it fails visibly.
  bool fileMustExist;
};

inline constexpr OpenDialogSettings kOpenStoryDialog{
    .title = u"ファイルを開く",
    .filterDescription = u"Tessivelファイル(*.tvn)",
    .filterPattern = u"*.tvn",
    .fileName = u"",
    .fileMustExist = false,
};

// With --book: the same dialog, offering the plain texts that books are.
inline constexpr OpenDialogSettings kOpenBookDialog = [] {
  OpenDialogSettings settings = kOpenStoryDialog;
  settings.filterDescription = u"テキストファイル(*.txt)";
  settings.filterPattern = u"*.txt";
  return settings;
}();

}  // namespace player
