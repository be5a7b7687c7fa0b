// Reads scenario scripts: one command per line, "#" opens a comment, words split at spaces,
// "double quotes" hold a text with \n, \" and \\.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ww::script {

struct Word {
  std::string text;
  bool quoted = false;
};

struct Command {
  int line = 0;
  std::vector<Word> words;  // words[0] is the command name
};

struct ParseError {
  int line = 0;
  std::string message;
};

std::variant<std::vector<Command>, ParseError> ParseScript(std::string_view text);

}  // namespace ww::script
