// Building the large book from real collections: the ECO lines of the
// pgn-extract package, and a file of engine games with millions of moves
// (read in place, never copied).  Both are skipped when the files are absent.
#include <cstdlib>
#include <regex>

#include "book_support.h"

namespace {

using booktest::BookTest;

std::string DataDir() {
  if (const char* dir = getenv("PELLIK_DATA")) return dir;
  return PELLIK_SOURCE_DIR "/../shared/data";
}

// Games whose move text begins with 1.e4, counted from the text itself.
int GamesStartingWithE4(const std::string& name) {
  std::ifstream in(name);
  std::string line;
  int count = 0;
  const std::regex first_move(R"(^1\. ?e4( |$))");
  while (std::getline(in, line))
    if (std::regex_search(line, first_move)) count++;
  return count;
}

std::string Build(const std::string& source) {
  FILE* text = fopen(source.c_str(), "r");
  EXPECT_NE(text, nullptr) << source;
  if (!text) return "";
  fflush(stdout);
  ::testing::internal::CaptureStdout();
  BookUpCreate("book.bin", text, 0, 256);
  fflush(stdout);
  std::string printed = ::testing::internal::GetCapturedStdout();
  fclose(text);
  return printed;
}

int Statistic(const std::string& printed, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_search(printed, match, std::regex(pattern))) return -1;
  return std::atoi(match[1].str().c_str());
}

class CollectionTest : public BookTest {};

TEST_F(CollectionTest, EcoLinesOfPgnExtract) {
  const std::string eco = "/usr/share/pgn-extract/eco.pgn";
  if (!booktest::Exists(eco)) GTEST_SKIP() << "no eco.pgn (apt-get install -y pgn-extract)";
  std::string printed = Build(eco);
  ASSERT_NE(book_file, nullptr) << printed;
  EXPECT_EQ(Statistic(printed, R"(found (\d+) errors during parsing)"), 0) << printed;
  EXPECT_GT(Statistic(printed, R"(parsed (\d+) moves)"), 20000) << printed;
  EXPECT_GT(Statistic(printed, R"(book contains (\d+) unique positions)"), 4000) << printed;
  EXPECT_LE(Statistic(printed, R"(longest cluster of moves was (\d+))"), 600) << printed;
  BookEntry entry;
  ASSERT_TRUE(booktest::Lookup(book_file, "book.bin", "e4", &entry));
  EXPECT_EQ(entry.count, GamesStartingWithE4(eco));
  EXPECT_EQ(entry.status, 0);  // the ECO lines carry no results
  ASSERT_TRUE(booktest::Lookup(book_file, "book.bin", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O", &entry));
  EXPECT_GT(entry.count, 10);
}

TEST_F(CollectionTest, MillionsOfMovesOfEngineGames) {
  const std::string games = DataDir() + "/games/tcec-standard-nocomments.pgn";
  if (!booktest::Exists(games)) GTEST_SKIP() << "no " << games;
  std::string printed = Build(games);
  ASSERT_NE(book_file, nullptr) << printed.substr(printed.size() > 2000 ? printed.size() - 2000 : 0);
  const std::string tail = printed.substr(printed.rfind("parsed"));
  EXPECT_EQ(Statistic(printed, R"(found (\d+) errors during parsing)"), 0) << tail;
  EXPECT_GE(Statistic(printed, R"(\n\nparsed (\d+) moves)"), 100000) << tail;
  // More records than one sort chunk holds: several sort files were merged.
  EXPECT_GT(Statistic(printed, R"(merging sorted files \((\d+)\))"), 1) << tail;
  EXPECT_FALSE(booktest::Exists("sort.1"));
  BookEntry entry;
  ASSERT_TRUE(booktest::Lookup(book_file, "book.bin", "e4", &entry));
  EXPECT_EQ(entry.count, GamesStartingWithE4(games));
  // Engine games end in results: every record carries at least one.
  EXPECT_NE(entry.status & (BOOK_WHITE_WON | BOOK_BLACK_WON | BOOK_DRAWN), 0);
}

}  // namespace
