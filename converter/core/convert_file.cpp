#include "converter/core/convert_file.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "scriptfile/scriptcodec.h"
#include "storyfiles/output_file.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_name.h"
#include "storyfiles/story_stream.h"
#include "storyfiles/story_text.h"

namespace converter {
namespace {

using storyfiles::FileResult;

// The common causes in the user's words; anything rarer keeps the system's own description.
std::string CauseOf(int error) {
  switch (error) {
    case ENOENT:
      return "ファイルが見つかりません。";
    case ENOTDIR:
      return "フォルダーが見つかりません。";
    case EACCES:
    case EPERM:
      return "アクセスが許可されていません。";
    case EISDIR:
      return "フォルダーです。";
    case EROFS:
      return "読み取り専用の場所です。";
    case ENOSPC:
    case EDQUOT:
      return "ディスクの空きが足りません。";
    case EFBIG:
      return "ファイルが大きすぎます。";
    case ENAMETOOLONG:
      return "名前が長すぎます。";
    case EIO:
      return "入出力エラーが発生しました。";
    case ENOMEM:
      return "メモリが足りません。";
    case storyfiles::kNotOrdinaryFile:
      return "通常のファイルではありません。";
    case storyfiles::kChangedWhileRead:
      return "読み込み中にファイルが変更されました。";
    default:
      return std::string(std::strerror(error));
  }
}

}  // namespace

std::string FailureMessage(const ConvertFailure& failure) {
  switch (failure.kind) {
    case ConvertFailure::Kind::ReadFailed:
      return "ファイルを読み込めません。\n" + failure.path + "\n" + CauseOf(failure.error);
    case ConvertFailure::Kind::LineTooLong:
      return "ファイルを変換できません。\n" + failure.path + "\n" + std::to_string(failure.line) +
             " 行目が長すぎます（1 行は " + std::to_string(scriptfile::kLongestLine) +
             " 文字まで）。";
    case ConvertFailure::Kind::WriteFailed:
      if (failure.error == storyfiles::kSameFile) {
        return "ファイルを書き込めません。\n" + failure.path + "\n変換するファイル " +
               failure.story + " そのものです（リンクで同じファイルを指しています）。";
      }
      return "ファイルを書き込めません。\n" + failure.path + "\n" + CauseOf(failure.error);
  }
  return {};
}

namespace {

// What is asked and checked before the story is read: that it is a story text, whether a .tvn
// that stands there may be replaced, and what would refuse the .tvn (the story text itself
// behind it, a link or a hard link; a file the user may not write). The .tvn's path, or nothing
// when the conversion ends here, the user told already.
std::optional<std::string> ScriptPathToWrite(const std::string& path, ConvertPrompts& prompts) {
  if (!storyfiles::IsStoryTextName(path)) {
    prompts.ShowMessage(kNotTextMessage);
    return std::nullopt;
  }
  std::string scriptPath = storyfiles::ScriptPathFor(path);
  if (storyfiles::OutputExists(scriptPath) && !prompts.AskYesNo(kOverwriteQuestion)) {
    return std::nullopt;
  }
  if (const FileResult allowed = storyfiles::CheckOutput(scriptPath, storyfiles::IdentityOf(path));
      !allowed) {
    prompts.ReportFailure({ConvertFailure::Kind::WriteFailed, scriptPath, allowed.error, 0, path});
    return std::nullopt;
  }
  return scriptPath;
}

// The story in `file` encoded into `output` at `scriptPath`, read twice, a piece at a time:
// first to know its encoding and line ends and that no line is too long, then to encode it as
// it is read. The output is opened only between the two, so that a conversion that fails leaves
// what stood there whole. Nothing when all of it was written.
std::optional<ConvertFailure> EncodeInto(storyfiles::OutputFile& output,
                                         const std::string& scriptPath,
                                         const storyfiles::OpenedFile& file,
                                         const std::string& path) {
  FileResult opened;
  FileResult written;
  int readError = 0;
  storyfiles::StreamedStory story;
  try {
    story = storyfiles::EncodeStoryFile(
        file,
        [&] {
          opened = output.Open(scriptPath, file.identity);
          return static_cast<bool>(opened);
        },
        [&](std::string_view piece) {
          written = output.Write(piece);
          return static_cast<bool>(written);
        },
        readError);
  } catch (const std::bad_alloc&) {
    // A story larger than the memory is one more failure to report, not the end of the program.
    return ConvertFailure{ConvertFailure::Kind::ReadFailed, path, ENOMEM, 0, {}};
  } catch (const std::length_error&) {
    return ConvertFailure{ConvertFailure::Kind::ReadFailed, path, ENOMEM, 0, {}};
  }
  using Outcome = storyfiles::StreamedStory::Outcome;
  switch (story.outcome) {
    case Outcome::kReadFailed:
    case Outcome::kChanged:
      return ConvertFailure{ConvertFailure::Kind::ReadFailed, path, readError, 0, {}};
    case Outcome::kLineTooLong:
      return ConvertFailure{ConvertFailure::Kind::LineTooLong, path, 0, story.longLine, {}};
    case Outcome::kStopped:
      return ConvertFailure{ConvertFailure::Kind::WriteFailed, scriptPath,
                            !opened ? opened.error : written.error, 0, path};
    case Outcome::kEncoded:
      break;
  }
  return std::nullopt;
}

}  // namespace

bool ConvertFile(const std::string& path, ConvertPrompts& prompts) {
  const std::optional<std::string> scriptPath = ScriptPathToWrite(path, prompts);
  if (!scriptPath) return false;
  storyfiles::OpenedFile file;
  if (const FileResult opened = storyfiles::OpenOrdinaryFile(path, file); !opened) {
    prompts.ReportFailure({ConvertFailure::Kind::ReadFailed, path, opened.error, 0, {}});
    return false;
  }
  storyfiles::OutputFile output;
  std::optional<ConvertFailure> failure = EncodeInto(output, *scriptPath, file, path);
  if (!failure) {
    if (const FileResult committed = output.Commit(); !committed) {
      failure =
          ConvertFailure{ConvertFailure::Kind::WriteFailed, *scriptPath, committed.error, 0, path};
    }
  }
  if (failure) {
    prompts.ReportFailure(*failure);
    return false;
  }
  return true;
}

}  // namespace converter
