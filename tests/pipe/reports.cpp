// Patterns for the program's report lines.
#include "pipe/reports.h"

#include <regex>

std::vector<std::string> Arguments(const std::vector<std::string>& more) {
  std::vector<std::string> all = {"ansi=off", "alarm=off", "noise=0", "verbose=3"};
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

static std::string Prompt(int white, int move_number) {
  return std::string(white ? "White" : "Black") + "\\(" + std::to_string(move_number) + "\\): ";
}

std::string MovePattern(int white, int move_number) {
  return "\n" + Prompt(white, move_number) + "(\\S+) \n";
}

std::string PonderPattern(int white, int move_number) {
  return Prompt(white, move_number) + "(\\S+) \\[pondering\\]\n";
}

std::vector<int> IterationDepths(const std::string& text) {
  static const std::regex line(R"((?:^|\n) {15,16}(\d+)-> )");
  std::vector<int> depths;
  for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i)
    depths.push_back(std::stoi((*i)[1].str()));
  return depths;
}

std::string LastBestMove(const std::string& text) {
  // "               9->   0.8s  -0.160    Nc6 Nc3 ..."  (a result)
  // "               9     0.4s  -0.160    Nc6 Nc3 ..."  (a new best line)
  // "               9     0.4s      ++    Nc6"          (a move that failed high)
  // A fail-low line ("--") names the move searched again, not a new best one.
  static const std::regex line(R"((?:^|\n) {15,16}\d+(?:->)? +(?:[\d.]+s|\d+:\d\d) +(\S+) +(\S+))");
  std::string move;
  for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i)
    if ((*i)[1].str() != "--") move = (*i)[2].str();
  return move;
}
