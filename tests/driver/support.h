// Test support for the driver tests: command input from a text, standard
// input from a pipe, a scratch game file and working folder, and captured
// output.
#ifndef PELLIK_TESTS_DRIVER_SUPPORT_H
#define PELLIK_TESTS_DRIVER_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/child.h"

// Makes `text` the command input for as long as the object lives.
class CommandInput {
 public:
  explicit CommandInput(const std::string& text);
  ~CommandInput();
  // What is left unread.
  std::string Rest();
  // The stream now belongs to a command that closes it.
  void release() { file_ = nullptr; }
  FILE* stream() const { return file_; }
  CommandInput(const CommandInput&) = delete;
  CommandInput& operator=(const CommandInput&) = delete;

 private:
  FILE* saved_;
  FILE* file_;
};

// Standard input (descriptor 0) becomes a pipe the test writes to; the
// program's reader starts afresh on it.  The old descriptor comes back at the
// end.
class StdinPipe {
 public:
  StdinPipe();
  ~StdinPipe();
  void Write(const std::string& text);
  // The writer goes away: the input ends once what was written is read.
  void Close();
  StdinPipe(const StdinPipe&) = delete;
  StdinPipe& operator=(const StdinPipe&) = delete;

 private:
  int saved_ = -1;
  int writer_ = -1;
};

// A working folder of its own (log and game files land there), removed with
// everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return folder_.path(); }
  std::string File(const std::string& name) const { return folder_.File(name); }
  void Create(const std::string& name, const std::string& text) const { folder_.Write(name, text); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  TempFolder folder_;
  std::string saved_cwd_;
};

// The built program at the console: its error output goes to the test's
// own, so that what the test reads is its standard output alone.
inline constexpr Launch CONSOLE{ErrorOutput::inherited};

// Runs the program at the console in `folder` with `script` typed ahead
// (all of it through a pipe at once) and returns its standard output;
// *status receives the exit status (-1 when it had to be killed after
// `seconds`).
std::string RunAtConsole(const std::string& folder, const std::vector<std::string>& arguments,
                         const std::string& script, int* status, int seconds = 120);

// Every test starts from the initial position, White to move at move 1, with
// an empty scratch game file, no log and the settings at their start-up
// values; whatever it changed is put back afterwards.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Plays moves given in algebraic notation on the game position, recording
  // them in the game file as the main loop does.
  void Play(std::initializer_list<const char*> moves);
  // The game file from its start.
  std::string GameFileText();
};

// Runs `body` with standard output captured and returns what it printed.
template <typename Body>
std::string Output(Body body) {
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// Option() on `text` with output captured; the result goes to *result.
std::string RunOption(const char* text, int* result = nullptr);

// Everything written to a stream opened for update, from its start.
std::string StreamTextOf(FILE* stream);

// The whole content of a file, or "<missing>".
std::string FileText(const std::string& name);
bool FileExists(const std::string& name);

#endif  // PELLIK_TESTS_DRIVER_SUPPORT_H
