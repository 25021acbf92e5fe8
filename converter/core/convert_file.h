#pragma once
// ConvertFile: one whole conversion of a story text into the .tvn beside it, talking to the user
// through ConvertPrompts, which the window implements with message boxes and the terminal with
// standard error and standard input.

#include <cstddef>
#include <string>
#include <string_view>

namespace converter {

inline constexpr std::string_view kNotTextMessage =
    "このファイルはテキストファイルではありません。";
inline constexpr std::string_view kOverwriteQuestion = "上書きしますか";
inline constexpr std::string_view kBoxTitle = "tessconv";

// Why a conversion that passed the name test and the question wrote nothing.
struct ConvertFailure {
  enum class Kind { ReadFailed, LineTooLong, WriteFailed };
  Kind kind = Kind::ReadFailed;
  std::string path;      // the story for ReadFailed and LineTooLong, the .tvn for WriteFailed
  int error = 0;         // errno of ReadFailed and WriteFailed, or storyfiles::kSameFile
  std::size_t line = 0;  // 1-based number of the line of LineTooLong
  std::string story;     // for kSameFile: the story text that the .tvn is
};

// The failure in plain words for the user: the file, what went wrong, and for a long line its
// number and the limit. UTF-8, in Japanese like every other text of the converter.
std::string FailureMessage(const ConvertFailure& failure);

// How a conversion talks to the user. All texts are UTF-8.
class ConvertPrompts {
 public:
  virtual ~ConvertPrompts() = default;
  // A message with an OK button only and no icon.
  virtual void ShowMessage(std::string_view text) = 0;
  // A question with Yes and No, Yes the default, no icon; true for Yes.
  virtual bool AskYesNo(std::string_view question) = 0;
  // The one report of a failed conversion (FailureMessage gives its words).
  virtual void ReportFailure(const ConvertFailure& failure) = 0;
};

// Converts the story text at `path` (file-system bytes, exactly as received) into the .tvn
// beside it: the name test, the question before anything is replaced, the whole story read and
// encoded before the .tvn is touched, and the .tvn put in place whole. Returns true when the
// .tvn was written; every other outcome has already been told to the user, or was the user's No.
bool ConvertFile(const std::string& path, ConvertPrompts& prompts);

}  // namespace converter
