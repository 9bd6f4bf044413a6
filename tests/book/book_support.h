// Shared help for the book tests: a scratch working directory, building a
// book from inline text, and keys of positions reached by move sequences.
#ifndef PELLIK_TESTS_BOOK_SUPPORT_H
#define PELLIK_TESTS_BOOK_SUPPORT_H

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "common/child.h"
#include "common/input.h"
#include "common/output.h"
#include "moves/moves.h"

namespace booktest {

// Runs each test in a fresh temporary directory (the builder writes the
// book and its folder of temporary files into the working directory) and
// puts the book settings back afterwards.
class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>();
    ASSERT_FALSE(folder_->path().empty());
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(folder_->path().c_str()), 0);
    saved_verbosity_ = verbosity_level;
    verbosity_level = 0;
    CloseBooks();
  }
  void TearDown() override {
    CloseBooks();
    verbosity_level = saved_verbosity_;
    book_random = 3;
    book_min_percent_played = 0.05f;
    book_lower_bound = 2;
    book_absolute_lower_bound = 2;
    book_accept_mask = -4;
    book_reject_mask = 3;
    book_sort_chunk = 200000;
    book_merge_files = 99;
    input_stream = stdin;
    if (chdir(old_cwd_) == 0) {
      const std::string path = folder_->path();
      folder_.reset();
      struct stat info;
      if (stat(path.c_str(), &info) == 0) ADD_FAILURE() << "could not remove " << path;
    }
  }
  static void CloseBooks() {
    if (book_file) fclose(book_file);
    if (books_file) fclose(books_file);
    book_file = books_file = nullptr;
  }
  std::unique_ptr<TempFolder> folder_;  // the working directory
  char old_cwd_[4096];
  int saved_verbosity_ = 9;
};

inline void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool Exists(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0;
}

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> Entries(const std::string& folder = ".") {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, "..")) names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Builds `output` ("book.bin" or "books.bin") from `text` in the working
// directory and returns everything the builder printed.
inline std::string BuildBook(const char* output, const std::string& text, int maxply = 256) {
  WriteFile("games.txt", text);
  FILE* source = fopen("games.txt", "r");
  EXPECT_NE(source, nullptr);
  if (!source) return "";
  fflush(stdout);
  ::testing::internal::CaptureStdout();
  BookUpCreate(output, source, 0, maxply);
  fflush(stdout);
  std::string printed = ::testing::internal::GetCapturedStdout();
  fclose(source);
  return printed;
}

// Plays the moves (blank-separated, short algebraic) from the initial
// position on position[ply]; returns 0 if one is illegal.  *mover is the side
// that made the last move.
inline int PlayLine(const std::string& moves, int ply, int* mover) {
  InitializeChessBoard(&position[ply]);
  std::istringstream in(moves);
  std::string token;
  int side = 1;
  *mover = 0;
  while (in >> token) {
    Move move = InputMove(token.c_str(), ply, side, 1);
    if (!move) return 0;
    MakeMove(ply, move, side);
    position[ply] = position[ply + 1];
    *mover = side;
    side = !side;
  }
  return 1;
}

// The book key of the position after `moves`.
inline std::uint64_t KeyAfter(const std::string& moves) {
  int mover = 0;
  EXPECT_TRUE(PlayLine(moves, 20, &mover)) << moves;
  return BookPositionKey(20, mover);
}

// The entry of the position after `moves` in an open book, if present.
inline bool Lookup(FILE*& file, const char* name, const std::string& moves, BookEntry* entry) {
  return BookFindKey(file, name, KeyAfter(moves), entry) == 1;
}

// Games as text, `n` copies of one game with the given title.
inline std::string Games(int n, const std::string& title, const std::string& moves) {
  std::string text;
  for (int i = 0; i < n; i++) text += title + "\n" + moves + "\n";
  return text;
}

}  // namespace booktest

#endif  // PELLIK_TESTS_BOOK_SUPPORT_H
