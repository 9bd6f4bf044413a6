// The built program as a child process: run with a script on standard input,
// or talked to line by line through pipes, in a folder of the test's choice.
#ifndef PELLIK_TESTS_DRIVER_CHILD_H
#define PELLIK_TESTS_DRIVER_CHILD_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Runs the program in `folder` with `arguments`, the file `input` as its
// standard input, and returns its standard output.  *status receives the
// exit status (-1 when it had to be killed after `seconds`).
std::string RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                       const std::string& input, int* status, int seconds = 120);

// A running program with a pipe at each end.
class Program {
 public:
  Program(const std::string& folder, const std::vector<std::string>& arguments);
  ~Program();
  void Send(const std::string& text);
  // Reads output until `done(all output so far)` holds; false on a time-out
  // or when the program ended first.
  bool ReadUntil(const std::function<bool(const std::string&)>& done, int seconds = 120);
  bool ReadUntilText(const std::string& text, int seconds = 120);
  // Everything the program has written so far.
  const std::string& output() const { return output_; }
  // The output after position `from`.
  std::string Since(std::size_t from) const { return output_.substr(from); }
  // Closes its standard input and waits for it to end; the exit status, or -1
  // when it had to be killed after `seconds`.
  int Finish(int seconds = 60);
  // Ends it at once, as a crash or a power cut would.
  void Kill();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

 private:
  bool ReadSome(int milliseconds);
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string output_;
};

#endif  // PELLIK_TESTS_DRIVER_CHILD_H
