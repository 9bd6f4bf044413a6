// The built program as a child process, as a front end, an operator or a
// script would drive it: started in a folder of the test's choice (or a
// temporary one of its own), written to through a pipe at chosen moments,
// its output collected and searched with a time limit on every wait, and its
// exit status taken at the end.  A child still running when its object goes
// is killed, so no test can hang on it.
#ifndef PELLIK_TESTS_COMMON_CHILD_H
#define PELLIK_TESTS_COMMON_CHILD_H

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Seconds on a steady clock.
double Seconds();

// A temporary folder, removed with everything in it when the object goes
// (folders the test made unwritable included).
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return File(name); }
  void Write(const std::string& name, const std::string& bytes) const;
  // The contents of a file in the folder ("" when missing).
  std::string Read(const std::string& name) const;
  bool Has(const std::string& name) const;
  // The names of what the folder holds, sorted, without "." and "..".
  std::vector<std::string> Names() const;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

 private:
  std::string path_;
};

// Where the program's standard error goes.
enum class ErrorOutput {
  merged,     // into the output the test reads, with standard output
  inherited,  // to the test's own standard error
  discarded,  // nowhere
};

// How a program is started beyond its folder and arguments.
struct Launch {
  ErrorOutput errors = ErrorOutput::merged;
  int input_file = -1;         // a descriptor to read instead of the input pipe
  long file_size_limit = -1;   // bytes any file may grow to (a full disk); -1 none
  bool remove_folder = false;  // the folder is removed once entered: nothing can
                               // be created in it, whoever runs the test
};

// One moment of a script: wait until `text` has appeared (when not empty),
// then `delay` seconds more, then write `line`.
struct Step {
  std::string text;
  double delay = 0;
  std::string line;
};
Step When(const std::string& text, const std::string& line);
Step After(double seconds, const std::string& line);

// A text found in the output: where it starts, and the groups of a pattern.
struct Found {
  bool found = false;
  std::size_t at = 0;               // position of the match in the whole output
  std::size_t end = 0;              // one past its end
  std::vector<std::string> groups;  // groups[0] is the text found
  explicit operator bool() const { return found; }
};

// Whether a line (without its end) is the one looked for; it may fill in the
// parts it recognised.
using LineTest = std::function<bool(const std::string& line, std::vector<std::string>& parts)>;

class Child {
 public:
  // Starts the program with `arguments` in `folder`.
  Child(const std::string& folder, const std::vector<std::string>& arguments, const Launch& launch = {});
  // Starts it in a fresh temporary folder of its own that first receives
  // `files` (name, contents).
  explicit Child(const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& files = {},
                 const Launch& launch = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Whether it runs and still has its input open.
  bool running() const { return pid_ > 0 && to_child_ >= 0; }
  // Whether it has not ended (and not been killed).
  bool Alive();
  const std::string& folder() const { return folder_; }
  // The contents of a file in its folder ("" when missing).
  std::string File(const std::string& name) const;

  // Writes all of `text`, reading the output meanwhile so that neither side
  // blocks on a full pipe; a text that fits the pipe goes in one write(2), so
  // that the program finds all of it waiting at once.  False when the
  // program no longer reads its input.
  bool Write(const std::string& text);
  // The same with a line end added.
  bool WriteLine(const std::string& line) { return Write(line + "\n"); }
  // Ends its standard input.
  void CloseInput();

  // Everything it has written so far, and parts of it.
  const std::string& output() const { return output_; }
  // Whether its output is still open (it has not ended).
  bool output_open() const { return from_child_ >= 0; }
  std::size_t size() const { return output_.size(); }
  std::string Since(std::size_t from) const { return from < output_.size() ? output_.substr(from) : ""; }
  std::string Between(std::size_t from, std::size_t to) const;

  // Waiting on the output as a whole.  Each wait ends at its time limit, or
  // when the output has ended and what was written holds no match.
  // Until `done(all output so far)` holds.
  bool WaitUntil(const std::function<bool(const std::string&)>& done, double seconds = 30);
  // Until `text` appears at or after position `from`.
  Found WaitFor(const std::string& text, std::size_t from, double seconds = 30);
  // Until a complete line beginning at or after `from` fits (a line under
  // way at `from` is not looked at); the parts it recognised become the
  // groups after the line itself.
  Found WaitForLine(const LineTest& fits, std::size_t from, double seconds = 30);
  // Collects output for `seconds`.
  void Pause(double seconds);
  // Runs a script from position `from`: each step's text must appear after
  // the point the previous step reached.  Returns "" or the step that failed.
  std::string Play(const std::vector<Step>& steps, std::size_t from, double seconds_per_step = 30);

  // Reading the output in turn, from where the last read stopped.
  // Until `text` appears; the reading point moves past it.
  bool ReadUntilText(const std::string& text, double seconds = 60);
  // The next complete line; false on a time-out or at the end of the output.
  bool NextLine(std::string& line, double seconds = 30);
  // Lines up to and including the first that `match` accepts (kept in
  // `found`); false when none came in time.  Every line read is added to
  // `seen` when given.
  bool ReadUntilLine(const std::function<bool(const std::string&)>& match, std::string* found = nullptr,
                     double seconds = 30, std::vector<std::string>* seen = nullptr);
  // The same for a line that begins with `prefix`.
  bool ReadUntilPrefix(const std::string& prefix, std::string* found = nullptr, double seconds = 30,
                       std::vector<std::string>* seen = nullptr);
  // Whether no complete line comes within `seconds` (one that comes is
  // left for NextLine).
  bool Quiet(double seconds);

  // Closes its input and waits for it to end, reading its output meanwhile:
  // its exit status, or -1 when it had to be killed after `seconds` or died
  // of a signal.
  int Finish(double seconds = 60);
  // The signal that ended it, 0 when it exited (or still runs).
  int end_signal() const { return signal_; }
  // Sends it a signal.
  void Signal(int number);
  // Ends it at once, as a crash or a power cut would.  What it wrote before
  // stays readable.
  void Kill();

 private:
  void Start(const std::vector<std::string>& arguments, const Launch& launch);
  // Reads what the program has written, waiting at most `milliseconds`;
  // false once its output has ended.
  bool Collect(int milliseconds);
  // Takes the exit status of an ended child.
  void Reaped(int wait_status);
  std::unique_ptr<TempFolder> own_folder_;
  std::string folder_;
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  int status_ = -1;
  int signal_ = 0;
  std::size_t read_ = 0;  // where reading in turn goes on
  std::string output_;
};

// A whole run of the program from start to end.
struct ProgramRun {
  std::vector<std::string> arguments;  // after the program name
  std::string input;                   // all of standard input, a file of its own
  bool input_through_pipe = false;     // a pipe instead, written all at once
  ErrorOutput errors = ErrorOutput::merged;
  long file_size_limit = -1;   // bytes any file may grow to; -1 none
  int kill_after_ms = -1;      // SIGKILL after this long; -1 never
  bool remove_folder = false;  // see Launch
  int seconds = 120;           // killed when still running after this
};

struct Outcome {
  std::string output;  // what it wrote (with its errors when merged)
  int status = -1;     // exit status; -1 when ended by a signal
  int signal = 0;      // the signal that ended it, 0 when it exited
};

// Runs the program in `folder` as `run` says.
Outcome RunProgram(const std::string& folder, const ProgramRun& run);

// The last complete position "fen" printed in a run's output (empty if none).
std::string LastFen(const std::string& output);

#endif  // PELLIK_TESTS_COMMON_CHILD_H
