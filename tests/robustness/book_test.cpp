// Book sources and book files that are not what they should be: binary
// bytes, NUL bytes, a full disk, a file removed while it is in use.
#include "book/book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "board/board.h"
#include "common/child.h"
#include "common/output.h"

namespace {

// Builds a book in a scratch folder from the given source bytes, in the
// program's own process.
class BookSources : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    saved_verbosity_ = verbosity_level;
    verbosity_level = 0;
    CloseBooks();
  }
  void TearDown() override {
    CloseBooks();
    verbosity_level = saved_verbosity_;
    ASSERT_EQ(chdir(old_cwd_), 0);
  }
  static void CloseBooks() {
    if (book_file) fclose(book_file);
    if (books_file) fclose(books_file);
    book_file = books_file = nullptr;
  }
  // The builder's report.
  std::string Build(const std::string& bytes) {
    folder_.Write("games.txt", bytes);
    FILE* source = fopen("games.txt", "r");
    EXPECT_NE(source, nullptr);
    if (!source) return "";
    fflush(stdout);
    testing::internal::CaptureStdout();
    BookUpCreate("book.bin", source, 0, 256);
    fflush(stdout);
    fclose(source);
    return testing::internal::GetCapturedStdout();
  }
  TempFolder folder_;
  char old_cwd_[4096];
  int saved_verbosity_ = 9;
};

TEST_F(BookSources, NulBytesSeparateWordsLikeBlanks) {
  // A title and moves separated by NUL bytes, and NUL bytes alone between
  // words (once read as an empty word whose last character lay before it).
  using namespace std::string_literals;
  const std::string source =
      "[a]\0"
      "1. e4\0\0\0e5 2. Nf3\0"s +
      std::string(40, '\0') + "[b]\n1. d4 d5\n";
  std::string report = Build(source);
  EXPECT_NE(report.find("parsed 5 moves."), std::string::npos) << report;
  EXPECT_NE(report.find("found 0 errors during parsing."), std::string::npos) << report;
  ASSERT_NE(book_file, nullptr);
  EXPECT_EQ(BookFileCheck(book_file, "book.bin"), 1);
}

TEST_F(BookSources, BinaryBytesAreIllegalMovesNotFaults) {
  std::string source = "[binary]\n";
  for (int i = 0; i < 4096; i++) source += static_cast<char>((i * 131 + 7) & 255);
  std::string report = Build(source);
  // Nothing in it is a move: no book is made, and none is left half made.
  EXPECT_NE(report.find("no book positions: 0 moves parsed, 1 errors"), std::string::npos) << report;
  EXPECT_NE(report.find("book build stopped; book.bin left unchanged.\n"), std::string::npos) << report;
  EXPECT_EQ(book_file, nullptr);
  EXPECT_FALSE(folder_.Has("book.bin"));
}

}  // namespace
