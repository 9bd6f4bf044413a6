// Building books from game text: counts, flags, results, the depth limit,
// faulty text, the external sort and its temporary files.
#include "book_support.h"

namespace {

using booktest::BookTest;
using booktest::BuildBook;
using booktest::Games;
using booktest::Lookup;
using booktest::ReadFile;
using booktest::WriteFile;

class BuildTest : public BookTest {
 protected:
  // The entry of the position after `moves`, or count -1 when absent.
  BookEntry Entry(const std::string& moves, bool small = false) {
    BookEntry entry{0, -1, 0};
    FILE*& file = small ? books_file : book_file;
    if (!Lookup(file, small ? "books.bin" : "book.bin", moves, &entry)) entry.count = -1;
    return entry;
  }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(BuildTest, CountIsTheNumberOfGamesThatReachedThePosition) {
  const std::string text = Games(5, "[Game]", "1. e4 e5 2. Nf3 Nc6") + Games(2, "[Other]", "1. d4 d5");
  std::string printed = BuildBook("book.bin", text);
  ASSERT_NE(book_file, nullptr) << printed;
  EXPECT_EQ(Entry("e4").count, 5);
  EXPECT_EQ(Entry("e4 e5 Nf3 Nc6").count, 5);
  EXPECT_EQ(Entry("d4").count, 2);
  EXPECT_EQ(Entry("d4 d5").count, 2);
  EXPECT_EQ(Entry("c4").count, -1);
  EXPECT_EQ(Entry("e4 e5 Nf3 Nc6").status, 0);
  EXPECT_TRUE(Contains(printed,
                       "parsing pgn move file (1000 moves/dot)\nsorting 24 moves (200K/dot) .<done>"
                       "merging sorted files (1) (10K/dot)\n"))
      << printed;
  EXPECT_TRUE(Contains(printed,
                       "\n\nparsed 24 moves.\nfound 0 errors during parsing.\n"
                       "discarded 0 moves (maxply=256).\nbook contains 6 unique positions.\n"
                       "deepest book line was 4 plies.\n"))
      << printed;
  EXPECT_TRUE(Contains(printed, "0 positions were played less than 2 times.\ntime used:  ")) << printed;
  EXPECT_TRUE(Contains(printed, " cpu    ")) << printed;
  EXPECT_TRUE(Contains(printed, " elapsed.\n")) << printed;
}

TEST_F(BuildTest, SmallBookCountsAreAlwaysOneHundredAndBothSidesWon) {
  std::string printed = BuildBook("books.bin", Games(5, "[Game]", "1. e4 e5 2. Nf3 Nc6"));
  ASSERT_NE(books_file, nullptr) << printed;
  EXPECT_EQ(book_file, nullptr);
  for (const char* line : {"e4", "e4 e5", "e4 e5 Nf3", "e4 e5 Nf3 Nc6"}) {
    BookEntry entry = Entry(line, true);
    EXPECT_EQ(entry.count, 100) << line;
    EXPECT_EQ(entry.status, BOOK_WHITE_WON | BOOK_BLACK_WON) << line;
  }
  EXPECT_TRUE(Contains(printed, "book contains 4 unique positions.\n")) << printed;
}

TEST_F(BuildTest, TranspositionsAreOnePosition) {
  BuildBook("book.bin", "[a]\n1. e4 e5 2. Nf3 Nc6\n[b]\n1. Nf3 Nc6 2. e4 e5\n");
  ASSERT_NE(book_file, nullptr);
  EXPECT_EQ(Entry("e4 e5 Nf3 Nc6").count, 2);
  EXPECT_EQ(Entry("e4").count, 1);
  EXPECT_EQ(Entry("Nf3").count, 1);
}

TEST_F(BuildTest, ResultsInTitlesMarkEveryRecordOfTheGame) {
  BuildBook("book.bin",
            "[x 1-0]\n1. e4 e5\n[y 0-1]\n1. e4 c5\n[z 1/2-1/2]\n1. e4 e5 2. Nf3\n[no result]\n1. d4\n"
            "[Event \"pgn\"]\n[Result \"0-1\"]\n[White \"someone\"]\n\n1. c4 e5 0-1\n");
  ASSERT_NE(book_file, nullptr);
  EXPECT_EQ(Entry("e4").count, 3);
  EXPECT_EQ(Entry("e4").status, BOOK_WHITE_WON | BOOK_BLACK_WON | BOOK_DRAWN);
  EXPECT_EQ(Entry("e4 e5").status, BOOK_WHITE_WON | BOOK_DRAWN);
  EXPECT_EQ(Entry("e4 c5").status, BOOK_BLACK_WON);
  EXPECT_EQ(Entry("e4 e5 Nf3").status, BOOK_DRAWN);
  EXPECT_EQ(Entry("d4").status, 0);
  // The tag pairs of one PGN header are one title: its result counts.
  EXPECT_EQ(Entry("c4 e5").status, BOOK_BLACK_WON);
}

TEST_F(BuildTest, FlagsFollowASlashOrStartAtTheFirstMark) {
  BuildBook("book.bin", "[a]\n1. e4/!! e5 2. Nf3? Nc6! 3. Bb5/0F a6?!\n[b]\n1. d4!! d5/= 2. c4??\n");
  ASSERT_NE(book_file, nullptr);
  EXPECT_EQ(Entry("e4").status, BOOK_ALWAYS);
  EXPECT_EQ(Entry("e4 e5").status, 0);
  EXPECT_EQ(Entry("e4 e5 Nf3").status, BOOK_RARELY);
  EXPECT_EQ(Entry("e4 e5 Nf3 Nc6").status, BOOK_GOOD);
  EXPECT_EQ(Entry("e4 e5 Nf3 Nc6 Bb5").status, 0x100 | 0x800000);
  EXPECT_EQ(Entry("e4 e5 Nf3 Nc6 Bb5 a6").status, BOOK_RARELY | BOOK_GOOD);
  EXPECT_EQ(Entry("d4").status, BOOK_ALWAYS);
  EXPECT_EQ(Entry("d4 d5").status, BOOK_DRAWISH);
  EXPECT_EQ(Entry("d4 d5 c4").status, BOOK_NEVER);
}

// With maxply 10 an exchange that starts on ply 10 is kept to its last
// capture; the first quiet move after it ends the game's records, and a later
// capture is not taken up again.
TEST_F(BuildTest, MaxplyKeepsAnExchangeUnderWayAndDiscardsTheRest) {
  const std::string line = "d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 dxc4 Bxc4 O-O Nf3 Nbd7 O-O c5 dxc5 Nxc5";
  std::string printed = BuildBook("book.bin", "[a]\n" + line + "\n", 10);
  ASSERT_NE(book_file, nullptr);
  EXPECT_EQ(Entry("d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3").count, 1);
  EXPECT_EQ(Entry("d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 dxc4").count, 1);
  EXPECT_EQ(Entry("d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 dxc4 Bxc4").count, 1);
  EXPECT_EQ(Entry("d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 dxc4 Bxc4 O-O").count, -1);
  EXPECT_EQ(Entry("d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 dxc4 Bxc4 O-O Nf3 Nbd7 O-O c5 dxc5").count, -1);
  EXPECT_TRUE(Contains(printed, "parsed 18 moves.\n")) << printed;
  EXPECT_TRUE(Contains(printed, "discarded 7 moves (maxply=10).\n")) << printed;
  EXPECT_TRUE(Contains(printed, "book contains 11 unique positions.\n")) << printed;
  EXPECT_TRUE(Contains(printed, "deepest book line was 18 plies.\n")) << printed;
}

TEST_F(BuildTest, AnIllegalMoveSkipsTheRestOfTheGame) {
  std::string printed = BuildBook("book.bin", "[a]\n1. e4 e5 2. Ke3 d6 3. d4\n[b 1-0]\n1. d4 d5\n");
  ASSERT_NE(book_file, nullptr);
  EXPECT_TRUE(Contains(printed, "ERROR!  move 2: Ke3 is illegal\n")) << printed;
  EXPECT_TRUE(Contains(printed, "found 1 errors during parsing.\n")) << printed;
  EXPECT_EQ(Entry("e4 e5").count, 1);
  EXPECT_EQ(Entry("e4 e5 d4").count, -1);
  // The next game's title was read while skipping; its result still counts.
  EXPECT_EQ(Entry("d4 d5").count, 1);
  EXPECT_EQ(Entry("d4 d5").status, BOOK_WHITE_WON);
}

TEST_F(BuildTest, CommentsLongTokensAndStrayBracketsAreParsedAsText) {
  const std::string long_title = "[" + std::string(1000, 'x') + "]";
  const std::string long_move = std::string(5000, 'N');
  const std::string text = "1. a4 ] junk\n[c]\n1. e4 {a comment} e5\n[d]\n1. c4\n" + long_title +
                           "\n1. Nf3\n[e]\n1. " + long_move +
                           " d4\n[f]\n1. b3 $1 b6 * 1-0\n[never closed 1. g3 g6\n";
  std::string printed = BuildBook("book.bin", text);
  ASSERT_NE(book_file, nullptr) << printed;
  EXPECT_EQ(Entry("a4").count, -1);  // before the first title
  EXPECT_EQ(Entry("e4").count, 1);
  EXPECT_EQ(Entry("e4 e5").count, -1);  // "{a" is no move: the rest of the game is skipped
  EXPECT_EQ(Entry("c4").count, 1);
  EXPECT_EQ(Entry("Nf3").count, 1);
  EXPECT_EQ(Entry("d4").count, -1);
  EXPECT_EQ(Entry("b3 b6").count, 1);
  EXPECT_EQ(Entry("g3").count, -1);  // inside a title that never ends
  EXPECT_TRUE(Contains(printed, "found 2 errors during parsing.\n")) << printed;
  EXPECT_TRUE(Contains(printed, "book contains 5 unique positions.\n")) << printed;
}

TEST_F(BuildTest, EndStopsTheInput) {
  BuildBook("book.bin", "[a]\n1. e4 e5\nend\n[b]\n1. d4\n");
  ASSERT_NE(book_file, nullptr);
  EXPECT_EQ(Entry("e4 e5").count, 1);
  EXPECT_EQ(Entry("d4").count, -1);
}

// A build that yields no position, or cannot read its games to the end,
// makes no book: the old one stays, byte for byte and still open, and the
// build leaves no file behind.
TEST_F(BuildTest, ABuildThatFailsLeavesTheOldBook) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: the games are read from a folder
    int maxply;
  };
  const Case cases[] = {
      {"empty text", "", 256},
      {"text without a title", "1. e4 e5 2. Nf3\n", 256},
      {"only titles", "[a]\n[b]\n", 256},
      {"only illegal moves", "[a]\n1. Ke2\n[b]\n1. e5\n", 256},
      {"every move past maxply", "[a]\n1. e4 e5\n", 0},
      {"a folder", nullptr, 256},
  };
  BuildBook("books.bin", "[old]\n1. d4 d5\n");
  ASSERT_NE(books_file, nullptr);
  const std::string old_book = ReadFile("books.bin");
  ASSERT_GT(old_book.size(), 0x20000u);
  mkdir("folder", 0700);
  for (const Case& c : cases) {
    std::string printed;
    if (c.text) {
      printed = BuildBook("books.bin", c.text, c.maxply);
    } else {
      FILE* source = fopen("folder", "r");
      ASSERT_NE(source, nullptr);
      fflush(stdout);
      ::testing::internal::CaptureStdout();
      BookUpCreate("books.bin", source, 0, 256);
      fflush(stdout);
      printed = ::testing::internal::GetCapturedStdout();
      fclose(source);
    }
    EXPECT_TRUE(Contains(printed, "book build stopped; books.bin left unchanged.\n"))
        << c.name << ": " << printed;
    EXPECT_FALSE(Contains(printed, "book contains")) << c.name << ": " << printed;
    EXPECT_TRUE(ReadFile("books.bin") == old_book) << c.name;
    ASSERT_NE(books_file, nullptr) << c.name;
    EXPECT_EQ(Entry("d4 d5", true).count, 100) << c.name;
    EXPECT_EQ(booktest::Entries(), (std::vector<std::string>{"books.bin", "folder", "games.txt"})) << c.name;
  }
  // What the input held, said in place of the statistics of a book.
  struct Report {
    const char* text;
    int maxply;
    const char* said;
  } const reports[] = {
      {"[a]\n[b]\n", 256, "\nno book positions: 0 moves parsed, 0 errors, 0 discarded (maxply=256).\n"},
      {"[a]\n1. Ke2\n[b]\n1. e5\n", 256,
       "\nno book positions: 0 moves parsed, 2 errors, 0 discarded (maxply=256).\n"},
      {"[a]\n1. e4 e5\n", 0, "\nno book positions: 2 moves parsed, 0 errors, 2 discarded (maxply=0).\n"},
  };
  for (const Report& r : reports) {
    const std::string printed = BuildBook("books.bin", r.text, r.maxply);
    EXPECT_TRUE(Contains(printed, r.said)) << printed;
  }
}

// The book must not depend on how the records were cut into chunks: the
// same text gives the same file with one sort file, with many, and with
// chunks grown because the merge holds fewer files than would be needed.
TEST_F(BuildTest, ChunkingDoesNotChangeTheBook) {
  std::string text;
  const char* const lines[] = {"e4 e5 Nf3 Nc6 Bb5 a6", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6",
                               "d4 Nf6 c4 e6 Nc3 Bb4", "d4 d5 c4 c6",
                               "c4 e5 Nc3 Nf6",        "Nf3 d5 g3"};
  for (int i = 0; i < 12; i++)
    text += "[g" + std::to_string(i) + (i % 3 ? " 1-0]\n" : "]\n") + lines[i % 6] + "\n";
  BuildBook("book.bin", text);
  ASSERT_NE(book_file, nullptr);
  BookTest::CloseBooks();
  const std::string reference = ReadFile("book.bin");
  ASSERT_GT(reference.size(), 0x20000u);
  struct Case {
    int chunk, merge, files;
  } const cases[] = {{7, 99, 9}, {1, 99, 62}, {7, 3, 3}, {1, 2, 2}, {80, 99, 1}};
  for (const Case& c : cases) {
    book_sort_chunk = c.chunk;
    book_merge_files = c.merge;
    std::string printed = BuildBook("book.bin", text);
    BookTest::CloseBooks();
    EXPECT_TRUE(Contains(printed, "merging sorted files (" + std::to_string(c.files) + ")")) << printed;
    EXPECT_TRUE(ReadFile("book.bin") == reference) << c.chunk << "/" << c.merge;
    EXPECT_EQ(booktest::Entries(), (std::vector<std::string>{"book.bin", "games.txt"}));
  }
}

TEST_F(BuildTest, ThreeChunksMakeThreeSortFilesThatAreRemovedAfterwards) {
  book_sort_chunk = 8;
  // 9 games of 2 moves: 18 records, sorted as 8, 8 and 2.
  std::string printed = BuildBook("book.bin", Games(9, "[a]", "1. e4 e5"));
  EXPECT_TRUE(Contains(printed, "sorting 18 moves (0K/dot) ...<done>merging sorted files (3) (10K/dot)\n"))
      << printed;
  EXPECT_EQ(booktest::Entries(), (std::vector<std::string>{"book.bin", "games.txt"}));
  ASSERT_NE(book_file, nullptr);
  EXPECT_EQ(Entry("e4 e5").count, 9);
}

// The build's temporary files live in a folder of its own.  Files of the
// same names beside it, left by a build that was killed or made by the user,
// neither stop a build nor are touched by it.
TEST_F(BuildTest, FilesLeftBesideTheBookAreNeitherObstaclesNorTouched) {
  WriteFile("sort.1", "left by a killed build");
  WriteFile("sort.2", "somebody else's data");
  mkdir("book.bin.build-AbC123", 0700);
  WriteFile("book.bin.build-AbC123/sort.1", "stale");
  WriteFile("book.bin.build-AbC123/book", "stale");
  book_sort_chunk = 3;
  std::string printed = BuildBook("book.bin", Games(3, "[a]", "1. e4 e5"));
  EXPECT_TRUE(Contains(printed, "merging sorted files (2) (10K/dot)\n")) << printed;
  ASSERT_NE(book_file, nullptr) << printed;
  EXPECT_EQ(Entry("e4 e5").count, 3);
  EXPECT_EQ(ReadFile("sort.1"), "left by a killed build");
  EXPECT_EQ(ReadFile("sort.2"), "somebody else's data");
  EXPECT_EQ(booktest::Entries("book.bin.build-AbC123"), (std::vector<std::string>{"book", "sort.1"}));
  EXPECT_EQ(booktest::Entries(),
            (std::vector<std::string>{"book.bin", "book.bin.build-AbC123", "games.txt", "sort.1", "sort.2"}));
}

TEST_F(BuildTest, ASecondBuildInTheSameRunMergesOnlyItsOwnGames) {
  BuildBook("book.bin", Games(4, "[a]", "1. e4 e5"));
  BuildBook("book.bin", Games(2, "[b]", "1. d4 d5"));
  ASSERT_NE(book_file, nullptr);
  EXPECT_EQ(Entry("e4").count, -1);
  EXPECT_EQ(Entry("d4 d5").count, 2);
  BuildBook("books.bin", Games(1, "[c]", "1. c4"));
  ASSERT_NE(books_file, nullptr);
  EXPECT_EQ(Entry("c4", true).count, 100);
  EXPECT_EQ(Entry("d4 d5").count, 2);  // the large book is untouched
}

}  // namespace

namespace {

using booktest::BuildBook;

class NotationTest : public booktest::BookTest {};

// PGN writers differ: move numbers glued to the move, Black's "12..." form,
// and castling with zeros are all read as the moves they carry.
TEST_F(NotationTest, GluedMoveNumbersAndZeroCastlingAreMoves) {
  std::string printed = BuildBook(
      "book.bin", "[a]\n1.e4 e5 2.Nf3 Nc6 3.Bc4 3...Bc5 4.0-0 Nf6 5.d3 0-0 1-0\n[b]\n1.d4 1-0 0-1 1/2-1/2\n");
  ASSERT_NE(book_file, nullptr);
  BookEntry entry;
  EXPECT_TRUE(booktest::Lookup(book_file, "book.bin", "e4 e5 Nf3 Nc6 Bc4 Bc5 O-O Nf6 d3 O-O", &entry));
  EXPECT_TRUE(booktest::Lookup(book_file, "book.bin", "d4", &entry));
  EXPECT_NE(printed.find("parsed 11 moves.\nfound 0 errors"), std::string::npos) << printed;
}

}  // namespace
