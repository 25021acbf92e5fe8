// Writes a .tvn for the end-to-end tests from a story text, exactly as tessconv converts it.
//   tvn_encode story.txt story.tvn

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "storyfiles/story_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tvn_encode TEXT TVN\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "tvn_encode: cannot read " << argv[1] << '\n';
    return 1;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const storyfiles::EncodedStory story = storyfiles::EncodeStory(bytes);
  if (!story.ok) {
    std::cerr << "tvn_encode: line " << story.longLine << " too long\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << story.script;
  return out ? 0 : 1;
}
