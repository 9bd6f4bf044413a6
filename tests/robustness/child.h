// The built program as a child process for the fault tests: fed a script or
// talked to through a pipe, in a scratch folder, optionally with a limit on
// the size of the files it may write (a full disk) and killed at a chosen
// moment (a crash or a power cut).
#ifndef PELLIK_TESTS_ROBUSTNESS_CHILD_H
#define PELLIK_TESTS_ROBUSTNESS_CHILD_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace robust {

// A scratch folder, removed with its contents when the object goes.
class Folder {
 public:
  Folder();
  ~Folder();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Has(const std::string& name) const;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

 private:
  std::string path_;
};

struct Session {
  std::vector<std::string> arguments;  // after the program name
  std::string input;                   // all of standard input
  long file_size_limit = -1;           // bytes any file may grow to; -1 none
  int kill_after_ms = -1;              // SIGKILL after this long; -1 never
  bool remove_folder = false;          // the folder is removed once entered: nothing
                                       // can be created in it, whoever runs the test
  int seconds = 120;                   // killed when still running after this
};

struct Outcome {
  std::string output;  // standard output and standard error together
  int status = -1;     // exit status; -1 when ended by a signal
  int signal = 0;      // the signal that ended it, 0 when it exited
};

// Runs the program in `folder` as `run` says.
Outcome RunProgram(const std::string& folder, const Session& run);

// A running program whose standard input is a pipe.
class Program {
 public:
  Program(const std::string& folder, const std::vector<std::string>& arguments);
  ~Program();
  void Send(const std::string& text);
  // Reads output until it contains `text` after what was read before this
  // call; false on a time-out or when the program ended first.
  bool WaitFor(const std::string& text, int seconds = 60);
  // Closes standard input and waits for the end: the exit status, or -1 when
  // it ended by a signal or had to be killed after `seconds`.
  int Finish(int seconds = 60);
  // Ends it at once, as a crash or a power cut would.
  void Kill();
  const std::string& output() const { return output_; }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

 private:
  bool ReadSome(int milliseconds);
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::size_t seen_ = 0;
  std::string output_;
};

}  // namespace robust

#endif  // PELLIK_TESTS_ROBUSTNESS_CHILD_H
