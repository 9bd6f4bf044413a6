// The whole program with both books: it plays its first moves from the
// books, as its report lines show, and searches once the line has ended.
//
// The program runs as a child process in a scratch directory; the test plays
// the other side, answering with a book move whenever one exists, and with
// some legal move once no book knows the position any more.
#include <regex>

#include "book_support.h"
#include "common/child.h"

namespace {

using booktest::BookTest;

// A reply for `side` in position[20] that leads into a book (the small
// book first: its lines are the longer ones), or, when there is none, the
// first legal move; *in_book tells which.
Move Reply(int side, FILE*& small, FILE*& large, bool* in_book) {
  static Move moves[MOVE_LIST_SIZE];
  BitBoard own = side ? position[20].w_occupied : position[20].b_occupied;
  Move* end = GenerateMoves(20, 1, side, ~own, 1, moves);
  std::vector<Move> legal;
  for (Move* m = moves; m < end; m++) {
    MakeMove(20, *m, side);
    int king = side ? position[21].white_king : position[21].black_king;
    if (!Attacked(king, 21, !side)) legal.push_back(*m);
  }
  *in_book = true;
  for (FILE** book : {&small, &large}) {
    for (Move m : legal) {
      MakeMove(20, m, side);
      BookEntry entry;
      if (*book &&
          BookFindKey(*book, book == &small ? "books.bin" : "book.bin", BookPositionKey(21, side), &entry))
        return m;
    }
  }
  *in_book = false;
  return legal.empty() ? 0 : legal[0];
}

class PlayTest : public BookTest {};

TEST_F(PlayTest, PlaysFromTheBooksAndSearchesWhenTheLineEnds) {
  const char* program = PELLIK_BINARY;
  const char* eco = "/usr/share/pgn-extract/eco.pgn";
  if (!booktest::Exists(program)) GTEST_SKIP() << "program not built: " << program;
  if (!booktest::Exists(eco)) GTEST_SKIP() << "no eco.pgn (apt-get install -y pgn-extract)";
  // Both books, built from the shipped sources.
  for (const auto& [name, source] :
       {std::pair<const char*, std::string>{"books.bin", PELLIK_SOURCE_DIR "/books/books.txt"},
        std::pair<const char*, std::string>{"book.bin", eco}}) {
    FILE* text = fopen(source.c_str(), "r");
    ASSERT_NE(text, nullptr) << source;
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    BookUpCreate(name, text, 0, 256);
    fflush(stdout);
    std::string built = ::testing::internal::GetCapturedStdout();
    fclose(text);
    ASSERT_NE(built.find("found 0 errors during parsing."), std::string::npos) << built;
  }
  BookTest::CloseBooks();
  FILE* small = fopen("books.bin", "rb");
  FILE* large = fopen("book.bin", "rb");
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);

  Child child(".", {});
  ASSERT_TRUE(child.running());
  EXPECT_TRUE(child.Write("ansi off\nponder off\nsd 2\n"));
  // The program takes White; the test answers for Black.
  std::vector<std::string> line;
  struct Turn {
    bool book;        // the program's report shows a book move
    bool after_exit;  // the test's previous reply had left every book
  };
  std::vector<Turn> turns;
  bool left_book = false;
  size_t start = child.output().size();
  EXPECT_TRUE(child.Write("go\n"));
  for (int number = 1; number <= 30; number++) {
    std::string prompt = "Black(" + std::to_string(number) + "): ";
    ASSERT_TRUE(child.WaitFor(prompt, start, 120)) << child.output();
    size_t end = child.output().find(prompt, start);
    std::string block = child.output().substr(start, end - start);
    std::smatch played;
    std::regex own_move("White\\(" + std::to_string(number) + "\\): (\\S+) \\n");
    ASSERT_TRUE(std::regex_search(block, played, own_move)) << block;
    turns.push_back({block.find("              book moves(") != std::string::npos &&
                         block.find("               book   0.0s    ") != std::string::npos,
                     left_book});
    line.push_back(played[1]);
    int mover = 0;
    ASSERT_TRUE(booktest::PlayLine(
        [&] {
          std::string text;
          for (const std::string& m : line) text += m + " ";
          return text;
        }(),
        20, &mover))
        << block;
    // Enough seen: two moves of the program's own after the book ended.
    int searched_after = 0;
    for (const Turn& t : turns) searched_after += t.after_exit ? 1 : 0;
    if (searched_after >= 2) break;
    bool in_book = false;
    Move reply = Reply(0, small, large, &in_book);
    ASSERT_NE(reply, 0u) << "the game ended: " << block;
    if (!in_book) left_book = true;
    std::string text = OutputMove(&reply, 20, 0);
    line.push_back(text);
    start = end + prompt.size();
    EXPECT_TRUE(child.Write(text + "\n"));
  }
  child.Write("quit\n");
  child.Finish(5);
  fclose(small);
  fclose(large);

  std::string game;
  for (const std::string& m : line) game += m + " ";
  RecordProperty("game", game);
  ASSERT_GE(turns.size(), 3u) << game;
  // The first moves come from the books.
  for (size_t i = 0; i < 3; i++) EXPECT_TRUE(turns[i].book) << "move " << i + 1 << ": " << game;
  // Once the test's reply has left every book, the program searches.
  int exits = 0;
  for (const Turn& t : turns) {
    if (!t.after_exit) continue;
    exits++;
    EXPECT_FALSE(t.book) << game;
  }
  EXPECT_EQ(exits, 2) << game << "\n" << child.output();
}

}  // namespace
