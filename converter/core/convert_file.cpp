#include "converter/core/convert_file.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "scriptfile/scriptcodec.h"
#include "storyfiles/output_file.h"
#include "storyfiles/story_files.h"
#include "storyfiles/story_name.h"
#include "storyfiles/story_text.h"

namespace storyconvert {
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

  storyfiles::EncodedStory story;
  storyfiles::FileIdentity input;
  try {
    std::string bytes;
    if (const FileResult read = storyfiles::ReadWholeFile(path, bytes, &input); !read) {
      prompts.ReportFailure({ConvertFailure::Kind::ReadFailed, path, read.error, 0, {}});
      return false;
    }
    std::u16string text = storyfiles::DecodeStoryText(bytes);
    bytes = {};  // only one copy of a large story in memory at a time, besides the .tvn text
    story = storyfiles::EncodeStoryText(text);
  } catch (const std::bad_alloc&) {
    // A story larger than the memory is one more failure to report, not the end of the program.
    prompts.ReportFailure({ConvertFailure::Kind::ReadFailed, path, ENOMEM, 0, {}});
    return false;
  }
  if (!story.ok) {
    prompts.ReportFailure({ConvertFailure::Kind::LineTooLong, path, 0, story.longLine, {}});
    return false;
  }
  if (const FileResult written = storyfiles::WriteOutput(scriptPath, story.script, input);
      !written) {
    prompts.ReportFailure({ConvertFailure::Kind::WriteFailed, scriptPath, written.error, 0, path});
    return false;
  }
  return true;
}

}  // namespace storyconvert
