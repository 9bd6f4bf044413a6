// Running the built program as a child process.
#include "common/child.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Waits in slices of this length, so that every time limit is kept closely.
constexpr int SLICE_MS = 50;

// The added 1 rounds up, so that a short remainder still waits: 0.0004 s becomes 1 ms rather than
// a poll that returns at once.
int Milliseconds(double seconds) { return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000) + 1; }

// With 2 s left this gives 50; past the deadline it gives 0, so the poll only looks at what is
// already there.
int Slice(double deadline) { return std::min(Milliseconds(deadline - Seconds()), SLICE_MS); }

std::string TemporaryBase() {
  const char* base = getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  // A folder the test made unwritable must become writable to be emptied.
  chmod(path, 0700);
  return remove(path);
}

// In the child: the folder, the descriptors, the limits, then the program.
[[noreturn]] void StartProgram(const std::string& folder, std::vector<char*>& argv, int input, int output,
                               const Launch& launch) {
  // _exit skips the exit handlers and stream buffers copied from the test process. Status 126
  // stands for a folder that could not be entered or removed, 127 for a program that could not be
  // started.
  if (chdir(folder.c_str()) != 0) _exit(126);
  // rmdir takes only an empty folder. The process keeps it as its working directory although it no
  // longer has a name.
  if (launch.remove_folder && rmdir(folder.c_str()) != 0) _exit(126);
  dup2(input, 0);
  dup2(output, 1);
  if (launch.errors == ErrorOutput::merged) {
    dup2(output, 2);
  } else if (launch.errors == ErrorOutput::discarded) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
  }
  // The copies of the pipe ends must go: a program still holding the writing end of its own input
  // would never see that input end.
  for (int descriptor = 3; descriptor < 256; descriptor++) close(descriptor);
  if (launch.file_size_limit >= 0) {
    // Writing past the limit fails with EFBIG, as writing to a full disk
    // fails with ENOSPC; the signal that would end the program is ignored.
    signal(SIGXFSZ, SIG_IGN);
    // The limit and the ignored signal both survive execv. Making the hard limit equal to the soft
    // one keeps an unprivileged program from raising it again.
    struct rlimit limit = {static_cast<rlim_t>(launch.file_size_limit),
                           static_cast<rlim_t>(launch.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  execv(PELLIK_BINARY, argv.data());
  _exit(127);
}

}  // namespace

// The monotonic clock is not moved when the system time is set, so deadlines hold. Only
// differences between two readings mean anything.
double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

TempFolder::TempFolder() {
  std::string pattern = TemporaryBase() + "/pellik-test-XXXXXX";
  // mkdtemp fills in the X's in place. On failure the path stays empty, which the destructor and
  // the Child constructor both check.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  // FTW_PHYS reports symbolic links themselves instead of following them, so the walk does not
  // descend into folders outside this one.
  if (!path_.empty()) nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary);
  out << bytes;
}

std::string TempFolder::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> TempFolder::Names() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path_.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
        names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool TempFolder::Has(const std::string& name) const {
  struct stat status;
  return stat(File(name).c_str(), &status) == 0;
}

Step When(const std::string& text, const std::string& line) { return Step{text, 0, line}; }
Step After(double seconds, const std::string& line) { return Step{"", seconds, line}; }

Child::Child(const std::string& folder, const std::vector<std::string>& arguments, const Launch& launch)
    : folder_(folder) {
  Start(arguments, launch);
}

// own_folder_ is declared before folder_ and so is initialised first, as folder_ needs its path.
// On destruction the program is killed in the destructor's body, before the members go and the
// folder is removed.
Child::Child(const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, std::string>>& files, const Launch& launch)
    : own_folder_(std::make_unique<TempFolder>()), folder_(own_folder_->path()) {
  if (folder_.empty()) return;
  // The files are in place before the fork, so the program finds them from its first moment.
  for (const auto& [name, text] : files) own_folder_->Write(name, text);
  Start(arguments, launch);
}

void Child::Start(const std::vector<std::string>& arguments, const Launch& launch) {
  // A program that ends early must not take the test down with a SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> words;
  words.push_back(PELLIK_BINARY);
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The pointers refer to the strings in `words`, which must neither change nor go away before the
  // fork. execv needs the closing null pointer.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int in[2] = {-1, -1}, out[2];
  // With an input file no pipe is made and in[] stays at -1. to_child_ is then -1 too, so Write()
  // and running() return false.
  if (launch.input_file < 0 && pipe(in) != 0) return;
  if (pipe(out) != 0) {
    if (in[0] >= 0) close(in[0]), close(in[1]);
    return;
  }
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0)
    StartProgram(folder_, argv, launch.input_file < 0 ? in[0] : launch.input_file, out[1], launch);
  // The parent gives up the child's ends. If it kept the writing end of the output pipe, Collect()
  // would never see the output end.
  if (in[0] >= 0) close(in[0]);
  close(out[1]);
  if (pid_ < 0) {
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    return;
  }
  to_child_ = in[1];
  from_child_ = out[0];
}

Child::~Child() {
  Kill();
  if (from_child_ >= 0) close(from_child_);
}

bool Child::Alive() {
  if (pid_ <= 0) return false;
  int wait_status = 0;
  // WNOHANG makes waitpid return 0 while the program runs. Once it has ended, this call takes its
  // status, so it must be stored at once.
  if (waitpid(pid_, &wait_status, WNOHANG) != pid_) return true;
  Reaped(wait_status);
  return false;
}

std::string Child::File(const std::string& name) const {
  std::ifstream in(folder_ + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Child::Write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    if (to_child_ < 0) return false;
    // The pipe may fill while the program thinks: keep its output flowing.
    pollfd ends[2] = {{to_child_, POLLOUT, 0}, {from_child_, POLLIN, 0}};
    if (poll(ends, from_child_ >= 0 ? 2 : 1, 1000) <= 0) continue;
    // A hang-up counts as well as data: Collect() then closes the descriptor, which would
    // otherwise make every further poll return at once.
    if (from_child_ >= 0 && ends[1].revents) Collect(0);
    if (ends[0].revents & POLLOUT) {
      ssize_t n = write(to_child_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    } else if (ends[0].revents & (POLLERR | POLLHUP)) {
      return false;
    }
  }
  return true;
}

void Child::CloseInput() {
  if (to_child_ >= 0) close(to_child_);
  to_child_ = -1;
}

// The range is half open and is cut at the end of the output; an empty or reversed range gives "".
std::string Child::Between(std::size_t from, std::size_t to) const {
  if (from >= output_.size() || to <= from) return "";
  return output_.substr(from, to - from);
}

// True means only that the output is still open: a time-out, an interruption and new data all
// return it. At the end from_child_ becomes -1, and later calls return false without waiting.
bool Child::Collect(int milliseconds) {
  if (from_child_ < 0) return false;
  pollfd end = {from_child_, POLLIN, 0};
  if (poll(&end, 1, milliseconds) <= 0) return true;
  char buffer[65536];
  ssize_t n = read(from_child_, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {
    close(from_child_);
    from_child_ = -1;
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool Child::WaitUntil(const std::function<bool(const std::string&)>& done, double seconds) {
  const double deadline = Seconds() + seconds;
  // The test comes before any reading, so output collected earlier can satisfy it without a wait.
  while (!done(output_)) {
    // The last words of a program that has ended are still looked at.
    if (Seconds() > deadline || !Collect(Slice(deadline))) return done(output_);
  }
  return true;
}

Found Child::WaitFor(const std::string& text, std::size_t from, double seconds) {
  std::size_t at = std::string::npos;
  WaitUntil(
      [&](const std::string& all) {
        // Each try searches again from `from`, because a text may arrive split over two reads.
        at = from <= all.size() ? all.find(text, from) : std::string::npos;
        return at != std::string::npos;
      },
      seconds);
  if (at == std::string::npos) return Found{};
  return Found{true, at, at + text.size(), {text}};
}

Found Child::WaitForLine(const LineTest& fits, std::size_t from, double seconds) {
  // Lines begin at the start of the output or after a line end.
  std::size_t start = std::min(from, output_.size());
  // In "ab\ncd\n", position 3 begins the line "cd", which is tested; position 4 lies inside it, so
  // the search skips to position 6.
  bool at_line_start = start == 0 || output_[start - 1] == '\n';
  Found f;
  WaitUntil(
      [&](const std::string& all) {
        if (!at_line_start) {
          std::size_t end = all.find('\n', start);
          if (end == std::string::npos) return false;
          start = end + 1;
          at_line_start = true;
        }
        // `start` keeps its value between calls, so each complete line is tested once, and an
        // unfinished one waits for its line end.
        for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
          std::string line = all.substr(start, end - start);
          std::vector<std::string> parts;
          if (fits(line, parts)) {
            // The end lies past the line end, so a wait that goes on from there begins at a line
            // start.
            f = Found{true, start, end + 1, {line}};
            f.groups.insert(f.groups.end(), parts.begin(), parts.end());
            return true;
          }
        }
        return false;
      },
      seconds);
  return f;
}

void Child::Pause(double seconds) {
  const double deadline = Seconds() + seconds;
  // Once the output has ended Collect() returns at once, and the sleep takes over so that the loop
  // does not spin.
  for (double left = seconds; left > 0; left = deadline - Seconds())
    if (!Collect(Slice(deadline))) usleep(static_cast<useconds_t>(std::min(left, 0.05) * 1e6));
}

std::string Child::Play(const std::vector<Step>& steps, std::size_t from, double seconds_per_step) {
  for (std::size_t i = 0; i < steps.size(); i++) {
    const Step& step = steps[i];
    if (!step.text.empty()) {
      Found f = WaitFor(step.text, from, seconds_per_step);
      if (!f) return "step " + std::to_string(i + 1) + ": \"" + step.text + "\" never appeared";
      // Only a matched text moves the position; a step with just a delay leaves it where it was.
      from = f.end;
    }
    if (step.delay > 0) Pause(step.delay);
    // The line is written exactly as given, so it must bring its own line end.
    if (!step.line.empty() && !Write(step.line))
      return "step " + std::to_string(i + 1) + ": the program no longer reads its input";
  }
  return "";
}

bool Child::ReadUntilText(const std::string& text, double seconds) {
  Found f = WaitFor(text, read_, seconds);
  // On failure the reading point stays, so the same output can be searched again for something
  // else.
  if (f) read_ = f.end;
  return static_cast<bool>(f);
}

bool Child::NextLine(std::string& line, double seconds) {
  // A last piece without a line end is never returned. With "a\n" unread, the line is "a" and the
  // reading point moves by two.
  Found f = WaitFor("\n", read_, seconds);
  if (!f) return false;
  line = output_.substr(read_, f.at - read_);
  read_ = f.end;
  return true;
}

bool Child::ReadUntilLine(const std::function<bool(const std::string&)>& match, std::string* found,
                          double seconds, std::vector<std::string>* seen) {
  // One deadline covers all the lines, so a steady flow of others cannot prolong the wait. Lines
  // that do not match are used up all the same.
  const double deadline = Seconds() + seconds;
  std::string line;
  for (;;) {
    double left = deadline - Seconds();
    if (left <= 0 || !NextLine(line, left)) return false;
    if (seen) seen->push_back(line);
    if (match(line)) {
      if (found) *found = line;
      return true;
    }
  }
}

bool Child::ReadUntilPrefix(const std::string& prefix, std::string* found, double seconds,
                            std::vector<std::string>* seen) {
  return ReadUntilLine([&](const std::string& line) { return line.compare(0, prefix.size(), prefix) == 0; },
                       found, seconds, seen);
}

bool Child::Quiet(double seconds) {
  const double deadline = Seconds() + seconds;
  // An unfinished line still counts as quiet, and so does an output that ends without another line
  // end.
  while (output_.find('\n', read_) == std::string::npos) {
    if (Seconds() >= deadline) return true;
    if (!Collect(Slice(deadline))) return output_.find('\n', read_) == std::string::npos;
  }
  return false;
}

int Child::Finish(double seconds) {
  // The end of input comes first, as a program that reads until then would not exit. The output is
  // then drained, since a full pipe could block it.
  CloseInput();
  const double deadline = Seconds() + seconds;
  while (from_child_ >= 0 && Seconds() < deadline) Collect(Slice(deadline));
  // A program whose output has ended is about to exit; one still writing
  // has had its time.
  const double exit_deadline = Seconds() + (from_child_ < 0 ? seconds : 1);
  // waitpid has no time limit of its own, so it is asked every 2 ms. A child already reaped skips
  // the loop, and its stored status is returned.
  while (pid_ > 0) {
    int wait_status = 0;
    if (waitpid(pid_, &wait_status, WNOHANG) == pid_) {
      Reaped(wait_status);
      break;
    }
    if (Seconds() > exit_deadline) {
      Kill();
      break;
    }
    usleep(2000);
  }
  return status_;
}

void Child::Signal(int number) {
  if (pid_ > 0) kill(pid_, number);
}

void Child::Kill() {
  CloseInput();
  if (pid_ <= 0) return;
  // If the program has exited but is not yet reaped, the signal changes nothing and its real exit
  // status is still recorded.
  kill(pid_, SIGKILL);
  int wait_status = 0;
  waitpid(pid_, &wait_status, 0);
  Reaped(wait_status);
  // What it wrote before it ended is still in the pipe.
  while (Collect(1000)) {
  }
}

void Child::Reaped(int wait_status) {
  status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  signal_ = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  // The system may give the number to another process once this one is reaped; -1 keeps later
  // calls from signalling or awaiting it.
  pid_ = -1;
}

Outcome RunProgram(const std::string& folder, const ProgramRun& run) {
  Outcome outcome;
  Launch launch;
  launch.errors = run.errors;
  launch.file_size_limit = run.file_size_limit;
  launch.remove_folder = run.remove_folder;
  if (!run.input_through_pipe) {
    // A file of its own, outside the folder.
    std::string name = TemporaryBase() + "/pellik-input-XXXXXX";
    launch.input_file = mkstemp(name.data());
    if (launch.input_file < 0) return outcome;
    // The name goes at once, but the file lives on until its last descriptor is closed, so nothing
    // is left behind.
    unlink(name.c_str());
    // The child shares this descriptor's offset. Without the seek back to 0 it would start at the
    // end and read nothing.
    if (write(launch.input_file, run.input.data(), run.input.size()) !=
            static_cast<ssize_t>(run.input.size()) ||
        lseek(launch.input_file, 0, SEEK_SET) != 0) {
      close(launch.input_file);
      return outcome;
    }
  }
  Child child(folder, run.arguments, launch);
  if (launch.input_file >= 0) close(launch.input_file);
  // A kill_after_ms of 250 stops the run after 0.25 s; a negative one leaves the limit of
  // `seconds`.
  const double stop = Seconds() + (run.kill_after_ms >= 0 ? run.kill_after_ms / 1000.0 : run.seconds);
  // The whole script at once, as a front end that types ahead would send it.
  if (run.input_through_pipe) child.Write(run.input);
  child.CloseInput();
  // The condition never holds, so this only collects output until it ends or the time is up.
  child.WaitUntil([](const std::string&) { return false; }, stop - Seconds());
  // An output still open now means the time ran out. Kill() stores the status and signal, and
  // Finish() then just returns that status.
  if (child.output_open()) child.Kill();
  outcome.status = child.Finish(run.seconds);
  outcome.signal = child.end_signal();
  outcome.output = child.output();
  return outcome;
}

std::string LastFen(const std::string& output) {
  static const std::regex fen(
      R"(([1-8pnbrqkPNBRQK]+/){7}[1-8pnbrqkPNBRQK]+ [wb] [KQkq-]+ (-|[a-h][36]) \d+ \d+)");
  std::string last;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), fen); it != std::sregex_iterator(); ++it)
    last = it->str();
  return last;
}
