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
  // How long the events of one save must be over before the story is read again. An editor's
  // save is a burst (vim: a new file written, renamed over the old, its mode set; a save in
  // place: truncated, then written piece by piece), over in a few milliseconds, and a text read
  // in the middle of it is cut short: its replay would stop early, and a second reload follow.
  // 100 ms lies well above such a burst and well below the wait an author notices.
  static constexpr int kSettleMs = 100;

  StoryWatcher(MainForm& form, QObject* parent);

 private:
  void Watch(const std::string& path);

  MainForm& m_form;
  storyfiles::StoryWatch m_watch;
  std::unique_ptr<QSocketNotifier> m_notifier;
  QTimer m_settle;
};

}  // namespace player
