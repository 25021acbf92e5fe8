/*
 * Turns file events into reloads by way of the event loop. The form names a path, the watch's
 * descriptor wakes a socket notifier, and each wake that brings something restarts one single-shot
 * timer; the form is told when that timer runs out. A new path first drops the old notifier and
 * any pending wait.
 */
#include "player/app/story_watcher.h"

#include "terminaltext/standard_error.h"
#include "terminaltext/terminal_text.h"
#include "tessivel/translation/language.h"
#include "tessivel/translation/translation.h"

namespace player {

StoryWatcher::StoryWatcher(MainForm& form, QObject* parent) : QObject(parent), m_form(form) {
  m_settle.setSingleShot(true);
  m_settle.setTimerType(Qt::PreciseTimer);  // a coarse one may fire 5 % early
  connect(&m_settle, &QTimer::timeout, this, [this] {
    // A dialog or box is up: once more after the next wait.
    if (!m_form.StoryChanged()) m_settle.start(kWritingSettleMs);
  });
  m_form.WatchStories([this](const std::string& path) { Watch(path); });
}

void StoryWatcher::Watch(const std::string& path) {
  m_notifier.reset();
  m_settle.stop();
  if (path.empty()) {
    m_watch.Stop();
    return;
  }
  if (const int error = m_watch.Watch(path); error != 0) {
    terminaltext::SayOnStandardError(
        "tessplay: " +
        tessivel::Fill(tessivel::Tr("cannot watch {story}: {cause}"),
                       {{"story", terminaltext::TerminalSafeBytes(path)},
                        {"cause", tessivel::SystemText(error)}}) +
        "\n");
    return;
  }
  m_notifier = std::make_unique<QSocketNotifier>(m_watch.Descriptor(), QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
    using Taken = storyfiles::StoryWatch::Taken;
    const Taken taken = m_watch.Take();
    if (taken == Taken::kNothing) return;
    // Starting a running timer begins its wait anew: kWriting coming 4 ms after kSaved replaces
    // the 6 ms left with a full 100.
    m_settle.start(taken == Taken::kSaved ? kSavedSettleMs : kWritingSettleMs);
  });
}

}  // namespace player
