// The opening book behind a front end: a game from the initial position,
// whether the program's own moves or the front end's moves brought it
// there, is played from the book while the book knows it; a set-up
// position is no book game, and OwnBook off keeps the book closed.
//
// The book is built by the program itself from a line nobody's search
// would play (1. a3 h6 2. h3 a6 3. b3 g6), so a move from it is unmistakable.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "engine.h"

namespace {

// A folder with books.bin built from the one line.
class BookFolder {
 public:
  BookFolder() {
    folder_.Write("line.txt", "[odd]\n1. a3 h6 2. h3 a6 3. b3 g6\n");
    ProgramRun run;
    run.input = "books create line.txt 60\nquit\n";
    Outcome built = RunProgram(folder_.path(), run);
    ok_ = built.status == 0 && folder_.Has("books.bin");
    // The files of the building session are no part of the games below.
    for (const char* name : {"log.001", "game.001"}) std::remove(folder_.File(name).c_str());
  }
  bool ok() const { return ok_; }
  const std::string& path() const { return folder_.path(); }

 private:
  TempFolder folder_;
  bool ok_ = false;
};

struct BookCase {
  const char* name;
  const char* protocol;            // "uci" or "xboard"
  std::vector<std::string> lines;  // after the handshake
  const char* move;                // the move expected
  bool from_book;                  // UCI: whether "info string book move" comes first
};

std::vector<BookCase> BookCases() {
  const std::string clock = "go wtime 10000 btime 10000";
  return {
      {"uci initial position", "uci", {"ucinewgame", "position startpos", clock}, "a2a3", true},
      {"uci reply to a book move",
       "uci",
       {"ucinewgame", "position startpos moves a2a3", clock},
       "h7h6",
       true},
      {"uci third move", "uci", {"position startpos moves a2a3 h7h6 h2h3 a7a6", clock}, "b2b3", true},
      {"uci depth limit", "uci", {"position startpos moves a2a3 h7h6", "go depth 6"}, "h2h3", true},
      // The same position set up by FEN: no book game.
      {"uci set-up position",
       "uci",
       {"position fen rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq - 0 1", clock},
       nullptr,
       false},
      {"uci OwnBook off",
       "uci",
       {"setoption name OwnBook value false", "position startpos moves a2a3", clock},
       nullptr,
       false},
      {"xboard new game", "xboard", {"new", "level 40 5 0", "go"}, "a2a3", true},
      {"xboard reply", "xboard", {"new", "level 40 5 0", "usermove a2a3"}, "h7h6", true},
      // Opening moves a match runner makes before the program plays.
      {"xboard after force moves",
       "xboard",
       {"new", "force", "usermove a2a3", "usermove h7h6", "usermove h2h3", "go"},
       "a7a6",
       true},
  };
}

class ProtocolBook : public ::testing::TestWithParam<BookCase> {};

TEST_P(ProtocolBook, PlaysFromTheBookWhereTheGameIsABookGame) {
  const BookCase& c = GetParam();
  BookFolder books;
  ASSERT_TRUE(books.ok());
  Child engine(books.path(), {}, Launch{ErrorOutput::discarded});
  const bool uci = std::string(c.protocol) == "uci";
  ASSERT_TRUE(Greet(engine, c.protocol));
  for (const std::string& line : c.lines) engine.WriteLine(line);
  std::vector<std::string> seen;
  std::string answer;
  const char* prefix = uci ? "bestmove " : "move ";
  ASSERT_TRUE(engine.ReadUntilPrefix(prefix, &answer, 60, &seen));
  std::string move = Word(answer, uci ? "bestmove" : "move");
  bool said_book = false;
  for (const std::string& line : seen) said_book = said_book || line == "info string book move";
  if (c.move) {
    EXPECT_EQ(c.move, move) << answer;
  }
  if (uci) {
    EXPECT_EQ(c.from_book, said_book) << answer;
  }
  if (!c.from_book) {
    EXPECT_NE(move, "h7h6");
  }
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(20));
}

// How a failing case is shown.
void PrintTo(const BookCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, ProtocolBook, ::testing::ValuesIn(BookCases()), CaseName());

}  // namespace
