// Every test program starts with the program's start-up tables built and the
// initial position set up, as the program itself does.
#include <gtest/gtest.h>

#include "board/board.h"

namespace {
class TablesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    InitializeBoardTables();
    InitializeChessBoard(&position[0]);
  }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TablesEnvironment);
}  // namespace
