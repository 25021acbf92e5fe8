#include "book/book_story.h"

namespace book {

BookStory MakeBookStory(std::string_view bytes, const BookOptions& options) {
  (void)options;
  BookStory story;
  story.ok = true;
  story.text = std::string(bytes);
  return story;
}

}  // namespace book
