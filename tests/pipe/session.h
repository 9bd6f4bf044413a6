// The built program at the other end of two pipes, as a front end or an
// operator typing at the right moments would drive it: lines are written
// after a delay or once a given text has appeared in the program's output,
// and everything it writes is collected.  Every wait has a time limit and the
// program is killed when the session ends, so no test can hang on it.
#ifndef PELLIK_TESTS_PIPE_SESSION_H
#define PELLIK_TESTS_PIPE_SESSION_H

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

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

using LineTest = std::function<bool(const std::string& line, std::vector<std::string>& parts)>;

class Session {
 public:
  // Starts the program with `arguments` in a fresh temporary folder that
  // first receives `files` (name, contents).
  explicit Session(const std::vector<std::string>& arguments,
                   const std::vector<std::pair<std::string, std::string>>& files = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool running() const { return pid_ > 0 && to_program_ >= 0; }
  const std::string& folder() const { return folder_; }

  // Writes `text` with one write(2), so that the program finds all of it
  // waiting at once (a pipe delivers up to 4096 bytes in one piece).
  bool Write(const std::string& text);
  // Ends the program's standard input.
  void CloseInput();

  // Waits until `text` appears at or after position `from` of the output.
  Found WaitFor(const std::string& text, std::size_t from, double seconds = 30);
  // Waits for a complete line, beginning at or after `from`, that `fits`
  // (the line without its end; `fits` may fill in the parts it recognised,
  // which become the groups after the line itself).
  Found WaitForLine(const LineTest& fits, std::size_t from, double seconds = 30);
  // Collects output for `seconds`.
  void Pause(double seconds);
  // Runs a script from position `from`: each step's text must appear after
  // the point the previous step reached.  Returns "" or the step that failed.
  std::string Play(const std::vector<Step>& steps, std::size_t from, double seconds_per_step = 30);
  // Closes the input and waits for the program to end: its exit status, or
  // -1 when it had to be killed after `seconds` or died of a signal.
  int Finish(double seconds = 30);

  const std::string& output() const { return output_; }
  std::size_t size() const { return output_.size(); }
  std::string Since(std::size_t from) const { return from < output_.size() ? output_.substr(from) : ""; }
  std::string Between(std::size_t from, std::size_t to) const;
  // The contents of a file in the working folder ("" when missing).
  std::string File(const std::string& name) const;

 private:
  // Reads what the program has written, waiting at most `milliseconds`;
  // false once its output has ended.
  bool Collect(int milliseconds);
  void Kill();
  std::string folder_;
  pid_t pid_ = -1;
  int to_program_ = -1;
  int from_program_ = -1;
  int status_ = -1;
  std::string output_;
};

// How many times `text` occurs in `where`.
int Count(const std::string& where, const std::string& text);

#endif  // PELLIK_TESTS_PIPE_SESSION_H
