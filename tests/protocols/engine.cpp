// Reading the engine's lines, and the referee that judges its moves.
#include "protocols/engine.h"

#include "driver/fen.h"
#include "driver/protocol.h"

bool Greet(Child& engine, const std::string& protocol, std::vector<std::string>* lines) {
  if (protocol == "uci") {
    engine.WriteLine("uci");
    return engine.ReadUntilPrefix("uciok", nullptr, 60, lines);
  }
  engine.WriteLine("xboard");
  engine.WriteLine("protover 2");
  return engine.ReadUntilPrefix("feature done=1", nullptr, 60, lines);
}

// Gives the blank-delimited word after the first whole-word keyword that has one, or "" if there
// is none: "depth" in "seldepth 9 depth 5" gives "5", since the match inside "seldepth" has no
// blank before it.
std::string Word(const std::string& line, const std::string& keyword) {
  std::size_t at = 0;
  for (;;) {
    at = line.find(keyword, at);
    if (at == std::string::npos) return "";
    bool starts = at == 0 || line[at - 1] == ' ';
    std::size_t after = at + keyword.size();
    if (starts && after < line.size() && line[after] == ' ') {
      std::size_t begin = after + 1, end = line.find(' ', begin);
      return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    }
    at = after;
  }
}

bool StartsWith(const std::string& line, const std::string& prefix) {
  // A line shorter than the prefix compares unequal, and position 0 is valid even in an empty
  // line.
  return line.compare(0, prefix.size(), prefix) == 0;
}

void RefereeStart(const std::string& fen) {
  if (fen.empty()) {
    GameReset();
    return;
  }
  FenPosition position_of_test;
  char error[FEN_ERROR_SIZE];
  // If parsing fails, the game already set up stays in place.
  if (ParseFen(fen.c_str(), position_of_test, error, sizeof error)) GameFrom(position_of_test);
}

bool RefereePlay(const std::string& move) {
  // Four characters as in e2e4, five with a promotion piece as in e7e8q.
  if (move.size() < 4 || move.size() > 5) return false;
  Move m = ProtocolParseMove(move.c_str());
  // Only coordinates count: the forgiving reader of algebraic notation must
  // not make a malformed answer look legal.
  if (!m || move != ProtocolMoveText(m)) return false;
  // Reached only after both checks, so a rejected move leaves the game unchanged for the next
  // call.
  GamePlay(m);
  return true;
}

std::vector<std::string> RefereeMoves() {
  static Move list[MOVE_LIST_SIZE];
  int n = GameLegalMoves(list);
  std::vector<std::string> moves;
  // Each text is copied into its own string, so the next call may overwrite the static list.
  for (int i = 0; i < n; i++) moves.push_back(ProtocolMoveText(list[i]));
  return moves;
}
