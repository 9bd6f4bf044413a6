// Test support for the command tests: command input from a text, the game
// state put back after every test, and standard input kept away from the
// terminal so that a "more..." pause never waits for a key.
#ifndef PELLIK_TESTS_COMMANDS_SUPPORT_H
#define PELLIK_TESTS_COMMANDS_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/board.h"
#include "common/input.h"

// Makes `text` the command input.  The stream is closed when the object goes
// unless release() hands it to a command that closes it itself ("test").
class CommandInput {
 public:
  explicit CommandInput(const std::string& text) : saved_(input_stream) {
    file_ = std::tmpfile();
    std::fputs(text.c_str(), file_);
    std::rewind(file_);
    input_stream = file_;
  }
  ~CommandInput() {
    if (input_stream == file_) input_stream = saved_;
    if (file_) std::fclose(file_);
  }
  FILE* release() {
    FILE* f = file_;
    file_ = nullptr;
    return f;
  }
  // What is left unread on the stream.
  std::string Rest() {
    std::string rest;
    int c;
    while ((c = ReadChar(file_)) != EOF) rest += static_cast<char>(c);
    return rest;
  }
  CommandInput(const CommandInput&) = delete;
  CommandInput& operator=(const CommandInput&) = delete;

 private:
  FILE* saved_;
  FILE* file_;
};

// Every test starts from the initial position with White to move at move 1
// and leaves the settings it touches as it found them.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  int saved_verbosity_ = 0;
  int saved_ics_ = 0;
  FILE* saved_log_ = nullptr;
};

// Searches need the hash tables the program allocates at start-up, a small
// fixed depth so that they are quick and repeatable, and no book.
class SearchCommandTest : public CommandTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  int saved_depth_ = 0;
  int saved_ponder_ = 0;
};

// Runs `body` with standard output captured and returns what it printed.
template <typename Body>
std::string Output(Body body) {
  ::testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// Everything written to a stream opened for update, from its start.
std::string StreamText(FILE* stream);

#endif  // PELLIK_TESTS_COMMANDS_SUPPORT_H
