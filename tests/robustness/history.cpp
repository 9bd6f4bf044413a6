#include "robustness/history.h"

#include <sstream>

std::vector<std::string> HistoryMoves(const std::string& output) {
  std::vector<std::string> listed;
  std::size_t at = output.rfind("    white       black\n");
  if (at == std::string::npos) return listed;
  std::istringstream lines(output.substr(at + 22));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string number, move;
    if (!(words >> number) || number.find_first_not_of("0123456789") != std::string::npos) break;
    while (words >> move)
      if (move != "...") listed.push_back(move);
  }
  return listed;
}
