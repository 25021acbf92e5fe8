#pragma once
// --watch in the window: each story the form opens is watched, and once a save of it has come
// to rest the form reads it again.

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <string>

#include "player/core/main_form.h"
#include "storyfiles/story_watch.h"

namespace player {

class StoryWatcher : public QObject {
  Q_OBJECT

 public:
  // How long a save must be quiet before the story is read again. A file renamed into place, or
  // a write closed, is a whole text: 10 ms lets the rest of the editor's burst (vim sets the
  // mode, removes its backup) go by. A write not yet closed is a text half written (truncated,
  // then written piece by piece): 100 ms lies well above the gaps between the pieces of one save
  // and below the wait an author notices. Any event of the story's starts the wait again.
  static constexpr int kSavedSettleMs = 10;
  static constexpr int kWritingSettleMs = 100;

  StoryWatcher(MainForm& form, QObject* parent);

 private:
  void Watch(const std::string& path);

  MainForm& m_form;
  storyfiles::StoryWatch m_watch;
  std::unique_ptr<QSocketNotifier> m_notifier;
  QTimer m_settle;
};

}  // namespace player
