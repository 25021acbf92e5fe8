#pragma once
// Tells when a story file is saved again, for --watch. The folder that holds it is watched,
// not the file: an editor that saves by writing a new file and renaming it over the old one
// (vim, gedit, most of them) leaves a watch on the file itself behind on the file that is
// gone, while the folder's events name the file every time, however it was replaced.

#include <string>

namespace storyfiles {

class StoryWatch {
 public:
  StoryWatch() = default;
  ~StoryWatch();
  StoryWatch(const StoryWatch&) = delete;
  StoryWatch& operator=(const StoryWatch&) = delete;

  // Watches the story at `path` (a link resolved to the file it names) from now on, in place of
  // any story watched before: 0, or the errno value that stops it.
  int Watch(const std::string& path);
  // Watches nothing.
  void Stop();
  // What to wait on: readable when events have come. -1 when nothing is watched.
  int Descriptor() const { return m_fd; }
  enum class Taken {
    kNothing,  // nothing of the story's
    kWriting,  // the story is being written: more may follow
    kSaved,    // the last event closed a write of the story, or put another file in its place
  };
  // Reads the events that have come, without waiting: what the story's last one says.
  Taken Take();

 private:
  int m_fd = -1;
  std::string m_name;  // the story's name in its folder
};

}  // namespace storyfiles
