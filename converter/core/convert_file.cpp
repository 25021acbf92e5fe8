#include "converter/core/convert_file.h"

#include <cerrno>
#include <cstring>
#include <new>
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

bool ConvertFile(const std::string& path, ConvertPrompts& prompts) {
  if (!storyfiles::IsStoryTextName(path)) {
    prompts.ShowMessage(kNotTextMessage);
    return false;
  }
  const std::string scriptPath = storyfiles::ScriptPathFor(path);
  if (storyfiles::OutputExists(scriptPath) && !prompts.AskYesNo(kOverwriteQuestion)) return false;
  // What would refuse the .tvn is told before the story is read: the story text itself behind
  // it (a link, a hard link), a file the user may not write.
  if (const FileResult allowed = storyfiles::CheckOutput(scriptPath, storyfiles::IdentityOf(path));
      !allowed) {
    prompts.ReportFailure({ConvertFailure::Kind::WriteFailed, scriptPath, allowed.error, 0, path});
    return false;
  }

  storyfiles::OpenedFile file;
  if (const FileResult opened = storyfiles::OpenOrdinaryFile(path, file); !opened) {
    prompts.ReportFailure({ConvertFailure::Kind::ReadFailed, path, opened.error, 0, {}});
    return false;
  }
  // The story is read twice, a piece at a time: first to know its encoding and line ends and
  // that no line is too long, then to encode it into the .tvn as it is read. The output is
  // opened only between the two, and a conversion that fails leaves what stood there whole.
  storyfiles::OutputFile output;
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
    prompts.ReportFailure({ConvertFailure::Kind::ReadFailed, path, ENOMEM, 0, {}});
    return false;
  } catch (const std::length_error&) {
    prompts.ReportFailure({ConvertFailure::Kind::ReadFailed, path, ENOMEM, 0, {}});
    return false;
  }
  using Outcome = storyfiles::StreamedStory::Outcome;
  switch (story.outcome) {
    case Outcome::kReadFailed:
      prompts.ReportFailure({ConvertFailure::Kind::ReadFailed, path, readError, 0, {}});
      return false;
    case Outcome::kLineTooLong:
      prompts.ReportFailure({ConvertFailure::Kind::LineTooLong, path, 0, story.longLine, {}});
      return false;
    case Outcome::kStopped:
      prompts.ReportFailure({ConvertFailure::Kind::WriteFailed, scriptPath,
                             !opened ? opened.error : written.error, 0, path});
      return false;
    case Outcome::kEncoded:
      break;
  }
  if (const FileResult committed = output.Commit(); !committed) {
    prompts.ReportFailure(
        {ConvertFailure::Kind::WriteFailed, scriptPath, committed.error, 0, path});
    return false;
  }
  return true;
}

}  // namespace converter
