// Shared fixture and helpers of the command tests.
#include "commands/support.h"

#include <fcntl.h>
#include <unistd.h>

namespace {
// Standard input comes from /dev/null in these tests: a pause reads end of
// input and goes on instead of waiting for a key.
class QuietKeyboard : public ::testing::Environment {
 public:
  void SetUp() override {
    int null_input = open("/dev/null", O_RDONLY);
    if (null_input >= 0) {
      dup2(null_input, 0);
      close(null_input);
    }
  }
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

std::string StreamText(FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  int c;
  while ((c = std::getc(stream)) != EOF) text += static_cast<char>(c);
  return text;
}
