// Every test program starts with the program's start-up tables built and the
// initial position set up, as the program itself does, and searches as the
// program does at a terminal nobody types on: standard input stays open and
// empty whatever the test runner gives (the end of the input would stop
// every search at once).  Test programs that need a keyboard that answers
// set up their own in their environments, which run later.  No folder of
// books from the environment applies.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board/board.h"
#include "common/keyboard.h"

namespace {
class TablesEnvironment : public ::testing::Environment {
 public:
  TablesEnvironment() {
    UseSilentKeyboard();
    // The programs the tests start find books only where the test puts
    // them, whatever folder the user's environment names.
    unsetenv("PELLIK_BOOKS");
  }
  void SetUp() override {
    InitializeBoardTables();
    InitializeChessBoard(&position[0]);
  }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TablesEnvironment);
}  // namespace
