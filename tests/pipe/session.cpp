// Driving the built program through pipes with timed input.
#include "pipe/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Deadlines are measured on the monotonic clock, so setting the system time during a test neither
// shortens nor stretches a wait.
double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Adds one so that a remainder below a millisecond still waits: 0.0004 s gives 1, not a poll that
// returns at once and spins. Time already past gives 0, because poll takes a negative value as
// "wait for ever".
int Milliseconds(double seconds) { return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000) + 1; }

// mkdtemp writes the final name over the X's, hence the writable copy with its own terminating
// zero. "" on failure, which makes the constructor give up before starting anything.
std::string MakeFolder() {
  std::string pattern = (fs::temp_directory_path() / "pellik-pipe-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  if (!mkdtemp(name.data())) return "";
  return name.data();
}

}  // namespace

Step When(const std::string& text, const std::string& line) { return Step{text, 0, line}; }
Step After(double seconds, const std::string& line) { return Step{"", seconds, line}; }

int Count(const std::string& where, const std::string& text) {
  int n = 0;
  for (std::size_t at = where.find(text); !text.empty() && at != std::string::npos;
       at = where.find(text, at + text.size()))
    n++;
  return n;
}

Session::Session(const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& files) {
  // A program that ends early must not take the test down with a SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  folder_ = MakeFolder();
  if (folder_.empty()) return;
  for (const auto& [name, text] : files) std::ofstream(fs::path(folder_) / name, std::ios::binary) << text;
  std::vector<std::string> words;
  words.push_back(PELLIK_BINARY);
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of `words`, which must therefore stay unchanged until
  // execv has used them.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Errors join the ordinary output in one stream. The original descriptors are closed after the
    // copying; a child that kept in[1] would hold its own input open and never see it end.
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    // _exit leaves at once, without running the exit handlers or flushing the buffers that the
    // child inherited from the test.
    if (chdir(folder_.c_str()) != 0) _exit(126);
    execv(PELLIK_BINARY, argv.data());
    _exit(127);
  }
  // The parent gives up the child's ends. If it kept out[1], reading would not report the end of
  // the output after the program has gone.
  close(in[0]);
  close(out[1]);
  if (pid_ < 0) {
    close(in[1]);
    close(out[0]);
    return;
  }
  to_program_ = in[1];
  from_program_ = out[0];
}

Session::~Session() {
  // The program is stopped first, so it can no longer write into the folder being removed.
  Kill();
  if (from_program_ >= 0) close(from_program_);
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

bool Session::Write(const std::string& text) {
  if (to_program_ < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    // write may accept only part of the text, so the loop sends the rest. With SIGPIPE ignored, a
    // program that no longer reads shows up as an error here and gives false.
    ssize_t n = write(to_program_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void Session::CloseInput() {
  if (to_program_ >= 0) close(to_program_);
  to_program_ = -1;
}

// True also when nothing arrived in time; callers watch their own deadlines. At the end of the
// output the descriptor becomes -1, so later calls return false without waiting.
bool Session::Collect(int milliseconds) {
  if (from_program_ < 0) return false;
  pollfd end = {from_program_, POLLIN, 0};
  int ready = poll(&end, 1, milliseconds);
  if (ready <= 0) return true;
  char buffer[65536];
  ssize_t n = read(from_program_, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {
    close(from_program_);
    from_program_ = -1;
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Looks before it checks the time, so text already collected is found even with `seconds` 0. Each
// round searches again from `from`, which also finds a text that arrived split over two reads.
Found Session::WaitFor(const std::string& text, std::size_t from, double seconds) {
  double deadline = Now() + seconds;
  for (;;) {
    std::size_t at = from <= output_.size() ? output_.find(text, from) : std::string::npos;
    if (at != std::string::npos) {
      Found f;
      f.found = true;
      f.at = at;
      f.end = at + text.size();
      f.groups.push_back(text);
      return f;
    }
    double left = deadline - Now();
    if (left <= 0 || !Collect(std::min(Milliseconds(left), 50))) {
      // The last words of a program that has ended are still looked at.
      at = from <= output_.size() ? output_.find(text, from) : std::string::npos;
      if (at == std::string::npos) return Found{};
    }
  }
}

Found Session::WaitForLine(const LineTest& fits, std::size_t from, double seconds) {
  // Lines begin at the start of the output or after a line end; a line
  // under way at `from` is not looked at.
  std::size_t start = std::min(from, output_.size());
  // With "ab\ncd\n" and `from` 1 the start lies inside "ab", so the first line tested is "cd", at
  // 3. After that `start` moves past each refused line, and an unfinished line waits for its end.
  bool at_line_start = start == 0 || output_[start - 1] == '\n';
  double deadline = Now() + seconds;
  for (;;) {
    if (!at_line_start) {
      std::size_t end = output_.find('\n', start);
      if (end != std::string::npos) {
        start = end + 1;
        at_line_start = true;
      }
    }
    for (std::size_t end; at_line_start && (end = output_.find('\n', start)) != std::string::npos;
         start = end + 1) {
      std::string line = output_.substr(start, end - start);
      std::vector<std::string> parts;
      if (fits(line, parts)) {
        Found f;
        f.found = true;
        f.at = start;
        f.end = end + 1;
        f.groups.push_back(line);
        f.groups.insert(f.groups.end(), parts.begin(), parts.end());
        return f;
      }
    }
    double left = deadline - Now();
    if (left <= 0) return Found{};
    // Once the program has ended, what it wrote is looked at one last time.
    if (!Collect(std::min(Milliseconds(left), 50))) deadline = 0;
  }
}

void Session::Pause(double seconds) {
  // Collect returns at once when the output has ended; the sleep of at most 50 ms then keeps this
  // loop from spinning.
  double deadline = Now() + seconds;
  for (double left = seconds; left > 0; left = deadline - Now())
    if (!Collect(std::min(Milliseconds(left), 50)))
      usleep(static_cast<useconds_t>(std::min(left, 0.05) * 1e6));
}

std::string Session::Play(const std::vector<Step>& steps, std::size_t from, double seconds_per_step) {
  for (std::size_t i = 0; i < steps.size(); i++) {
    const Step& step = steps[i];
    if (!step.text.empty()) {
      Found f = WaitFor(step.text, from, seconds_per_step);
      if (!f) return "step " + std::to_string(i + 1) + ": \"" + step.text + "\" never appeared";
      // Moving past the match means that two steps with the same text need two occurrences. A step
      // without text leaves the position alone.
      from = f.end;
    }
    if (step.delay > 0) Pause(step.delay);
    if (!step.line.empty() && !Write(step.line))
      return "step " + std::to_string(i + 1) + ": the program no longer reads its input";
  }
  return "";
}

// The output is drained before the exit is awaited, since a program blocked on a full pipe could
// not end. Both stages share one deadline. A second call finds no process left and returns the
// stored status.
int Session::Finish(double seconds) {
  CloseInput();
  double deadline = Now() + seconds;
  while (from_program_ >= 0 && Now() < deadline) Collect(50);
  while (pid_ > 0) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
      break;
    }
    if (Now() > deadline) {
      Kill();
      status_ = -1;
      break;
    }
    usleep(5000);
  }
  return status_;
}

// May be called again after the process was reaped, as the destructor does after Finish: pid_ is
// then -1 and nothing is signalled. The waitpid collects the killed child so that no zombie stays
// behind.
void Session::Kill() {
  CloseInput();
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

std::string Session::Between(std::size_t from, std::size_t to) const {
  if (from >= output_.size() || to <= from) return "";
  // substr stops at the end of the output, so `to` may lie beyond it.
  return output_.substr(from, to - from);
}

std::string Session::File(const std::string& name) const {
  std::ifstream in(fs::path(folder_) / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
