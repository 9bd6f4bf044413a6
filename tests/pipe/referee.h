// The game as the test sees it, kept on the program's own board routines
// (linked in from the library), to tell whether a move the program printed
// is legal where it was played.  The board is the library's game position,
// so there is one referee at a time.
#ifndef PELLIK_TESTS_PIPE_REFEREE_H
#define PELLIK_TESTS_PIPE_REFEREE_H

#include <string>
#include <vector>

class Referee {
 public:
  // The initial position, White to move, with `moves` played.
  explicit Referee(const std::vector<std::string>& moves = {});
  // Plays a move in any notation the program reads; false when illegal.
  bool Play(const std::string& move);
  bool Legal(const std::string& move) const;
  // The move in the program's own notation ("" when illegal).
  std::string Written(const std::string& move) const;
  int side() const { return side_; }
  Referee(const Referee&) = delete;
  Referee& operator=(const Referee&) = delete;

 private:
  int side_ = 1;
};

#endif  // PELLIK_TESTS_PIPE_REFEREE_H
