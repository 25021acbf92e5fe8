// Writes a .tvn for the end-to-end tests: each line of a UTF-8 text file (ending at LF, a CR
// before it dropped) with CR LF, encoded as the converter encodes it.
//   tvn_encode story.txt story.tvn

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "fake_window.h"
#include "scriptcodec.h"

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
  std::string encoded;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!scriptfile::EncodeText(player::testing::Utf16(line) + u"\r\n", encoded)) {
      std::cerr << "tvn_encode: line too long\n";
      return 1;
    }
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << encoded << "\r\n";
  return out ? 0 : 1;
}
