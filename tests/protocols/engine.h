// The built program as an engine behind a front end, fed lines and read
// line by line with time limits; the words of its lines; a referee for the
// moves it plays.
#ifndef PELLIK_TESTS_PROTOCOLS_ENGINE_H
#define PELLIK_TESTS_PROTOCOLS_ENGINE_H

#include <string>
#include <vector>

#include "board/board.h"
#include "common/child.h"

// The engine: the built program in a temporary folder of its own; its error
// output, which is not the protocol, is discarded.
class Engine : public Child {
 public:
  explicit Engine(const std::vector<std::string>& arguments = {})
      : Child(arguments, {}, Launch{ErrorOutput::discarded}) {}
};

// A front end's greeting, "uci", or "xboard" and "protover 2", and the
// program's answer ("uciok", or the features up to "feature done=1"); false
// when the answer never came.  `lines`, when given, gets what was said.
bool Greet(Child& engine, const std::string& protocol, std::vector<std::string>* lines = nullptr);

// The first word of a line and the word after a keyword ("bestmove e2e4 ponder
// e7e5": Word(line, "bestmove") is "e2e4"); empty when absent.
std::string Word(const std::string& line, const std::string& keyword);
bool StartsWith(const std::string& line, const std::string& prefix);

// A referee for the tests: the game position of the test itself, kept with
// the program's own move machinery, to check that what the engine plays is
// legal.  Resets the game to a FEN (the initial position when empty).
void RefereeStart(const std::string& fen = "");
// Plays a move given in coordinates; false when it is not legal.
bool RefereePlay(const std::string& move);
// The legal moves of the side to move, in coordinates.
std::vector<std::string> RefereeMoves();

#endif  // PELLIK_TESTS_PROTOCOLS_ENGINE_H
