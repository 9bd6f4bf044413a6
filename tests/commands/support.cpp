// Shared fixture and helpers of the command tests.
#include "commands/support.h"

#include <unistd.h>

#include "book/book.h"
#include "common/game.h"
#include "common/keyboard.h"
#include "common/output.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

namespace {
// Standard input is a file of empty lines in these tests: a "more..." pause
// takes one and goes on instead of waiting for a key.  The file is long
// enough never to run out, because the program's reader remembers the end of
// its input for good, and the analysis tests (run in child processes that
// inherit this one's state) give their children input of their own.
class QuietKeyboard : public ::testing::Environment {
 public:
  void SetUp() override { UseQuietKeyboard(); }
};
const auto* const keyboard = ::testing::AddGlobalTestEnvironment(new QuietKeyboard);
}  // namespace

void CommandTest::SetUp() {
  saved_verbosity_ = verbosity_level;
  saved_ics_ = ics;
  saved_log_ = log_file;
  log_file = nullptr;
  InitializeChessBoard(&position[0]);
  wtm = 1;
  move_number = 1;
}

void CommandTest::TearDown() {
  verbosity_level = saved_verbosity_;
  ics = saved_ics_;
  log_file = saved_log_;
  input_stream = stdin;
  InitializeChessBoard(&position[0]);
  wtm = 1;
  move_number = 1;
}

void SearchCommandTest::SetUp() {
  CommandTest::SetUp();
  if (!trans_ref_w) {
    ASSERT_EQ(AllocateTranspositionTables(14), 1);
  }
  if (!pawn_hash_table) {
    ASSERT_EQ(AllocatePawnHash(12), 1);
  }
  if (!king_hash_table) {
    ASSERT_EQ(AllocateKingHash(12), 1);
  }
  InitializeHashTables();
  saved_depth_ = search_depth;
  saved_ponder_ = do_ponder;
  search_depth = 2;
  do_ponder = 0;
  book_file = nullptr;
  books_file = nullptr;
}

void SearchCommandTest::TearDown() {
  search_depth = saved_depth_;
  do_ponder = saved_ponder_;
  thinking = 0;
  pondering = 0;
  CommandTest::TearDown();
}

std::string StreamText(FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  int c;
  while ((c = std::getc(stream)) != EOF) text += static_cast<char>(c);
  return text;
}
