// The "book" and "books" commands as the command interpreter hands them
// over: the sub-command and its arguments come from the input stream.
#include "book_support.h"

namespace {

using booktest::BookTest;
using booktest::Exists;
using booktest::WriteFile;

// Settings such as book_random and the masks are globals, so within one test each Run starts from
// what the previous Run left behind.
class CommandTest : public BookTest {
 protected:
  // Runs BookUp(name) on `text` as the rest of the command line(s) and
  // returns what it printed.
  std::string Run(const char* name, const std::string& text) {
    WriteFile("command.txt", text);
    FILE* stream = fopen("command.txt", "r");
    EXPECT_NE(stream, nullptr);
    // ASSERT_NE cannot be used here because it returns without a value, and this function returns
    // a string; hence the EXPECT and the explicit return.
    if (!stream) return "";
    input_stream = stream;
    // Text still waiting in the stdout buffer would otherwise be written out during the capture
    // and turn up in the result.
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    BookUp(name);
    fflush(stdout);
    std::string printed = ::testing::internal::GetCapturedStdout();
    // The global goes back to stdin before the file is closed, so it never refers to a closed
    // stream.
    input_stream = stdin;
    fclose(stream);
    return printed;
  }
};

TEST_F(CommandTest, RandomSelectsTheWayOfChoosing) {
  const char* const messages[] = {
      "play best book line after search.\n", "play best book lines.\n", "play most popular book lines.\n",
      "play most popular book lines, but vary more.\n", "play random book lines.\n"};
  for (int mode = 0; mode <= 4; mode++) {
    EXPECT_EQ(Run("book.bin", "random " + std::to_string(mode) + "\n"), messages[mode]);
    EXPECT_EQ(book_random, mode);
  }
  // The loop above left mode 4. Starting from 2 makes both kinds of mistake visible: if
  // "random\n1\n" read on past the line end, the mode would become 1 and the message would change
  // too.
  book_random = 2;
  // A word that is no number, or a number on the next line, is no mode.
  for (const char* bad :
       {"random 5\n", "random -1\n", "random\n", "random x\n", "random 1x\n", "random\n1\n"}) {
    EXPECT_EQ(Run("book.bin", bad), "valid options are 0-4.\n") << bad;
    EXPECT_EQ(book_random, 2) << bad;
  }
}

// The percentage is typed as such but kept as a fraction: 10 becomes 0.10 and 2.5 becomes 0.025.
// The message prints it six characters wide with two decimals, which is why 2.50 has one more
// space before it than 10.00.
TEST_F(CommandTest, PlayedAndLowerSetTheirLimits) {
  EXPECT_EQ(Run("book.bin", "played 10\n"), "moves must be played at least  10.00 to be used.\n");
  EXPECT_FLOAT_EQ(book_min_percent_played, 0.10f);
  EXPECT_EQ(Run("book.bin", "played 2.5\n"), "moves must be played at least   2.50 to be used.\n");
  EXPECT_FLOAT_EQ(book_min_percent_played, 0.025f);
  EXPECT_EQ(Run("books.bin", "lower 7\n"), "");
  EXPECT_EQ(book_lower_bound, 7);
  // Values that are no numbers change nothing.
  for (const char* bad : {"played x\n", "played\n10\n", "played 5%\n"}) {
    // In "played 5%" the number itself is readable, but the character after it makes the whole
    // word invalid. The limit must still be the 0.025 set above, not 0.05 or 0.10.
    EXPECT_EQ(Run("book.bin", bad), "usage:  book played percent\n") << bad;
    EXPECT_FLOAT_EQ(book_min_percent_played, 0.025f) << bad;
  }
  for (const char* bad : {"lower x\n", "lower\n3\n"}) {
    EXPECT_EQ(Run("book.bin", bad), "usage:  book lower n\n") << bad;
    EXPECT_EQ(book_lower_bound, 7) << bad;
  }
}

// A mask command replaces the mask it names. Rejecting "!=" gives 0x08 | 0x04 = 0x0C, and the 0x01
// that was in the reject mask before is gone. Accepting "*" sets all bits and empties the reject
// mask, so that no bit stands in both.
TEST_F(CommandTest, MasksMoveBitsBetweenAcceptAndReject) {
  Run("book.bin", "mask accept ?\n");
  EXPECT_EQ(book_accept_mask, 0x02);
  EXPECT_EQ(book_reject_mask, 0x01);
  Run("book.bin", "mask reject !=\n");
  EXPECT_EQ(book_reject_mask, 0x0C);
  EXPECT_EQ(book_accept_mask, 0x02);
  Run("book.bin", "mask accept *\n");
  EXPECT_EQ(book_accept_mask, -1);
  EXPECT_EQ(book_reject_mask, 0);
  // A word other than accept or reject must leave the masks as they were, even though a valid flag
  // follows it.
  EXPECT_EQ(Run("book.bin", "mask sideways !\n"), "usage:  book mask accept|reject <chars>\n");
  EXPECT_EQ(book_accept_mask, -1);
}

TEST_F(CommandTest, UnknownSubCommandsPrintTheUsage) {
  // The empty string puts the stream at its end before any word is read, "creat" shows that a
  // shortened command is not accepted, and the 500 letters try a word far longer than any
  // sub-command.
  const std::vector<std::string> texts = {"add e4\n", "edit\n", "\n", "", "creat\n", std::string(500, 'q')};
  for (const std::string& text : texts)
    EXPECT_EQ(Run("book.bin", text), "usage:  book edit/create/off [filename]\n") << text;
}

TEST_F(CommandTest, OffClosesBothBooksAndOnOpensThem) {
  booktest::BuildBook("book.bin", "[a]\n1. e4\n");
  booktest::BuildBook("books.bin", "[a]\n1. d4\n");
  ASSERT_NE(book_file, nullptr);
  ASSERT_NE(books_file, nullptr);
  EXPECT_EQ(Run("book.bin", "off\n"), "book file disabled.\n");
  EXPECT_EQ(book_file, nullptr);
  EXPECT_EQ(books_file, nullptr);
  EXPECT_EQ(Run("books.bin", "on\n"), "book file enabled.\n");
  EXPECT_NE(book_file, nullptr);
  EXPECT_NE(books_file, nullptr);
  BookEntry entry;
  EXPECT_TRUE(booktest::Lookup(books_file, "books.bin", "d4", &entry));
  // "on" again does not lose a handle.
  EXPECT_EQ(Run("books.bin", "on\n"), "book file enabled.\n");
  EXPECT_TRUE(booktest::Lookup(book_file, "book.bin", "e4", &entry));
}

// "book on" looks at what it opens: a file that is not a whole book is
// reported at once and not used.
TEST_F(CommandTest, OnReportsABookThatIsNotWhole) {
  booktest::BuildBook("book.bin", "[a]\n1. e4 e5\n");
  booktest::BuildBook("books.bin", "[a]\n1. d4 d5\n");
  // The books are closed before their files are rewritten, so that "on" has to open the damaged
  // versions afresh.
  BookTest::CloseBooks();
  const std::string whole = booktest::ReadFile("book.bin");
  // Three bytes less leaves the file ending inside its last cluster, with the index at the front
  // intact.
  WriteFile("book.bin", whole.substr(0, whole.size() - 3));
  const std::string small = booktest::ReadFile("books.bin");
  // Only the first 0x20000 bytes, where the index lies, are overwritten with 0xFF; the records
  // after them stay as built.
  WriteFile("books.bin", std::string(0x20000, '\xff') + small.substr(0x20000));
  EXPECT_EQ(Run("book.bin", "on\n"),
            "book file enabled.\n"
            "book file [book.bin] is damaged (truncated last cluster); playing without it.\n"
            "book file [books.bin] is damaged (no index: its build did not finish); playing without it.\n");
  EXPECT_EQ(book_file, nullptr);
  EXPECT_EQ(books_file, nullptr);
}

TEST_F(CommandTest, CreateReadsAFileAndAnOptionalDepth) {
  EXPECT_EQ(Run("book.bin", "create nosuch.pgn\n"), "file nosuch.pgn does not exist.\n");
  EXPECT_FALSE(Exists("book.bin"));
  WriteFile("games.pgn", "[a]\n1. e4 e5 2. Nf3 Nc6 3. Bb5\n");
  // The game has five half-moves. A depth of 2 counts half-moves, so e4 and e5 are kept and the
  // other three are discarded.
  std::string printed = Run("book.bin", "create games.pgn 2\n");
  EXPECT_NE(printed.find("discarded 3 moves (maxply=2).\n"), std::string::npos) << printed;
  ASSERT_NE(book_file, nullptr);
  BookEntry entry;
  EXPECT_TRUE(booktest::Lookup(book_file, "book.bin", "e4 e5", &entry));
  EXPECT_FALSE(booktest::Lookup(book_file, "book.bin", "e4 e5 Nf3", &entry));
  // The depth counts only on the command's own line.
  printed = Run("book.bin", "create games.pgn\n2\n");
  // Here the 2 stands on the next line, so the depth stays at 256 and all five half-moves are
  // kept.
  EXPECT_NE(printed.find("discarded 0 moves (maxply=256).\n"), std::string::npos) << printed;
}

TEST_F(CommandTest, CreateWithoutAFileReadsGamesTypedAtTheConsole) {
  // "e4 e5" answers two prompts with one line. The input is not echoed, so the expected prompts
  // follow each other without line breaks.
  std::string printed = Run("books.bin", "create\n[my line]\ne4 e5\nNf3\nend\n");
  EXPECT_NE(printed.find("enter book text, first line must be [title information],\n"
                         "type \"end\" to exit.\ntitle(1): WhitePieces(1): BlackPieces(1): WhitePieces(2): "
                         "BlackPieces(2): "),
            std::string::npos)
      << printed;
  ASSERT_NE(books_file, nullptr);
  BookEntry entry;
  ASSERT_TRUE(booktest::Lookup(books_file, "books.bin", "e4 e5 Nf3", &entry));
  // One typed game gives a count of 100, so this count is not a number of games.
  EXPECT_EQ(entry.count, 100);
}

}  // namespace
