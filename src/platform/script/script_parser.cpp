// Tokenises scenario scripts line by line.
#include "platform/script/script_parser.h"

namespace ww::script {
namespace {

// Reads a quoted text starting after its opening quote; returns false if the line ends first.
bool ReadQuoted(std::string_view line, std::size_t& at, std::string& out, std::string& error) {
  // The position is shared with SplitLine: on success it stands just past the closing quote, where
  // splitting goes on.
  while (at < line.size()) {
    const char ch = line[at++];
    if (ch == '"') return true;
    if (ch != '\\') {
      out += ch;
      continue;
    }
    // A backslash as the line's last character has nothing to escape, so the text counts as
    // unterminated.
    if (at >= line.size()) break;
    const char escaped = line[at++];
    if (escaped == 'n') {
      out += '\n';
    } else if (escaped == '"' || escaped == '\\') {
      out += escaped;
    } else {
      error = std::string("unknown escape \\") + escaped;
      return false;
    }
  }
  if (error.empty()) error = "unterminated quoted text";
  return false;
}

// "#rrggbb" and "#rrggbbaa" are colours to compare with, not comments.
bool IsColourWord(std::string_view word) {
  // The lengths include the "#": 1 + 6 or 1 + 8 digits. "#abc" is too short and so opens a
  // comment.
  if (word.size() != 7 && word.size() != 9) return false;
  return word.substr(1).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::variant<std::vector<Word>, std::string> SplitLine(std::string_view line) {
  std::vector<Word> words;
  std::size_t at = 0;
  // Each pass starts at a word boundary, so "#" and quotes are special only there: a#b stays one
  // word. Treating "\r" as a space lets files with CRLF line ends through.
  while (at < line.size()) {
    const char ch = line[at];
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      ++at;
    } else if (ch == '#' && !IsColourWord(line.substr(at, line.find_first_of(" \t\r", at) - at))) {
      break;  // a comment runs to the end of the line
    } else if (ch == '"') {
      // The flag keeps "5" in quotes apart from a bare 5, and an empty quoted text still makes a
      // word.
      Word word{{}, true};
      std::string error;
      ++at;
      if (!ReadQuoted(line, at, word.text, error)) return error;
      words.push_back(std::move(word));
    } else {
      const std::size_t end = line.find_first_of(" \t\r", at);
      const std::size_t stop = end == std::string_view::npos ? line.size() : end;
      words.push_back({std::string(line.substr(at, stop - at)), false});
      at = stop;
    }
  }
  return words;
}

}  // namespace

std::variant<std::vector<Command>, ParseError> ParseScript(std::string_view text) {
  std::vector<Command> commands;
  int lineNumber = 0;
  std::size_t start = 0;
  // With <=, text that ends in a newline gets one last empty line, which adds no command.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    ++lineNumber;
    auto split = SplitLine(text.substr(start, stop - start));
    if (auto* error = std::get_if<std::string>(&split)) return ParseError{lineNumber, *error};
    auto& words = std::get<std::vector<Word>>(split);
    // Blank and comment lines give no command but were counted above, so reported line numbers
    // match the script.
    if (!words.empty()) commands.push_back({lineNumber, std::move(words)});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return commands;
}

}  // namespace ww::script
