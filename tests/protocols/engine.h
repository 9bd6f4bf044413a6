// The built program as an engine behind a front end: started in a
// temporary folder of its own with pipes at both ends, fed lines, and read
// line by line with time limits.
#ifndef PELLIK_TESTS_PROTOCOLS_ENGINE_H
#define PELLIK_TESTS_PROTOCOLS_ENGINE_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "board/board.h"

class Engine {
 public:
  explicit Engine(const std::vector<std::string>& arguments = {});
  ~Engine();
  bool running() const { return pid_ > 0; }
  void Send(const std::string& line);  // a newline is added
  // The next complete line of output, waiting at most `seconds`; false on a
  // time-out or at the end of the output.
  bool NextLine(std::string& line, double seconds = 30);
  // Lines up to and including the first that `match` accepts; false when
  // none came in time.  The lines read are kept in `seen` when given.
  bool WaitFor(const std::function<bool(const std::string&)>& match, std::string* found = nullptr,
               double seconds = 30, std::vector<std::string>* seen = nullptr);
  // The same for a line that begins with `prefix`.
  bool WaitForPrefix(const std::string& prefix, std::string* found = nullptr, double seconds = 30,
                     std::vector<std::string>* seen = nullptr);
  // Whether a line comes within `seconds` (it is kept for NextLine).
  bool Quiet(double seconds);
  // Sends a signal to the program.
  void Signal(int number);
  // Closes its input and waits for it to end: its exit status, -1 when it
  // had to be killed after `seconds`.
  int Finish(double seconds = 30);
  // Whether it is still running (it has not ended or been killed).
  bool Alive();
  const std::string& folder() const { return folder_; }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

 private:
  bool Fill(double seconds);
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string pending_;  // output not yet handed out as lines
  std::string folder_;
};

// Seconds on a steady clock.
double Seconds();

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
