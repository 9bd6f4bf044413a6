// The program as a child process, for the fault tests.
#include "child.h"

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace robust {

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  // A folder the test made unwritable must become writable to be emptied.
  chmod(path, 0700);
  // This removes files and emptied folders alike; a nonzero result makes nftw stop the walk.
  return remove(path);
}

// The monotonic clock keeps deadlines right when the system time is changed. 2 s and 345678901 ns
// give 2345.
long NowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// In the child: the folder, the descriptors, the limits, then the program.
[[noreturn]] void StartProgram(const std::string& folder, const std::vector<std::string>& arguments,
                               int input, int output, long file_size_limit, bool remove_folder) {
  // Exit status 126 means the folder step failed, 127 below that the program could not be started.
  // _exit skips the exit handlers and stdio buffers inherited from the test.
  if (chdir(folder.c_str()) != 0) _exit(126);
  if (remove_folder && rmdir(folder.c_str()) != 0) _exit(126);
  dup2(input, 0);
  dup2(output, 1);
  dup2(output, 2);
  // A descriptor already numbered 0 to 2 is a standard stream now and must stay open.
  if (input > 2) close(input);
  if (output > 2) close(output);
  if (file_size_limit >= 0) {
    // Writing past the limit fails with EFBIG, as writing to a full disk
    // fails with ENOSPC; the signal that would end the program is ignored.
    signal(SIGXFSZ, SIG_IGN);
    // The limit and the ignored signal both survive execv. 0 is a real limit under which no file
    // can grow; a negative value sets none.
    struct rlimit limit = {static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(PELLIK_BINARY));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(PELLIK_BINARY, argv.data());
  _exit(127);
}

// Exit status 3 gives 3 and 0; death by SIGKILL gives -1 and 9.
void Decode(int wait_status, int* status, int* signal_number) {
  *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  *signal_number = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
}

}  // namespace

Folder::Folder() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/pellik-robust-XXXXXX";
  // mkdtemp replaces the X's in place. On failure path_ stays empty, which tells the destructor to
  // remove nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

Folder::~Folder() {
  // FTW_DEPTH visits a folder after its contents, since only an empty one can be removed; FTW_PHYS
  // keeps the walk from following symbolic links out of the folder.
  if (!path_.empty()) nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void Folder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary);
  out << bytes;
}

// A missing file reads as "", just like an empty one; Has tells them apart.
std::string Folder::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Folder::Has(const std::string& name) const {
  struct stat status;
  return stat(File(name).c_str(), &status) == 0;
}

Outcome RunProgram(const std::string& folder, const Session& run) {
  Outcome outcome;
  // Standard input is a file of its own, outside the folder.
  char input_name[] = "/tmp/pellik-robust-input-XXXXXX";
  int input = mkstemp(input_name);
  if (input < 0) return outcome;
  // The open descriptor keeps the nameless file alive, so nothing is left to clean up however the
  // run ends.
  unlink(input_name);
  if (write(input, run.input.data(), run.input.size()) != static_cast<ssize_t>(run.input.size())) {
    close(input);
    return outcome;
  }
  // The child shares this file offset; without the rewind it would start at the end of its input.
  lseek(input, 0, SEEK_SET);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    close(input);
    return outcome;
  }
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    StartProgram(folder, run.arguments, input, pipe_ends[1], run.file_size_limit, run.remove_folder);
  }
  close(input);
  // While the parent held this write end, read could never report the end of the output.
  close(pipe_ends[1]);
  const long start = NowMs();
  // kill_after_ms takes precedence over seconds: 50 means start + 50, while -1 with 120 seconds
  // means start + 120000.
  const long kill_at = run.kill_after_ms >= 0 ? start + run.kill_after_ms : start + run.seconds * 1000L;
  bool killed = false;
  for (;;) {
    long wait_ms = kill_at - NowMs();
    if (wait_ms <= 0) {
      if (!killed) kill(pid, SIGKILL);
      killed = true;
      // After the kill the loop goes on collecting what is left in the pipe until it closes.
      wait_ms = 1000;
    }
    struct pollfd descriptor = {pipe_ends[0], POLLIN, 0};
    int ready = poll(&descriptor, 1, static_cast<int>(wait_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[65536];
    ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
    // The end of output, not the kill, ends the loop. Reading everything before waitpid keeps the
    // child from blocking on a full pipe.
    if (got <= 0) break;
    outcome.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  Decode(wait_status, &outcome.status, &outcome.signal);
  return outcome;
}

Program::Program(const std::string& folder, const std::vector<std::string>& arguments) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // If the child kept this write end, closing to_child_ would never end its input, and Finish
    // relies on that.
    close(in[1]);
    close(out[0]);
    StartProgram(folder, arguments, in[0], out[1], -1, false);
  }
  close(in[0]);
  close(out[1]);
  to_child_ = in[1];
  from_child_ = out[0];
  // A program that has ended must not end the test through SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
}

Program::~Program() {
  if (to_child_ >= 0) close(to_child_);
  if (from_child_ >= 0) close(from_child_);
  // Kill and Finish set pid_ to -1 once they have reaped the child, so it is not signalled or
  // waited for twice.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Program::Send(const std::string& text) {
  if (to_child_ < 0) return;
  if (write(to_child_, text.data(), text.size()) < 0) {
    // The program has gone; what it said is in output().
  }
}

// True means that reading may go on, even if a time-out or an interruption brought no data. At the
// end of output from_child_ becomes -1, which WaitFor and Finish test.
bool Program::ReadSome(int milliseconds) {
  if (from_child_ < 0) return false;
  struct pollfd descriptor = {from_child_, POLLIN, 0};
  int ready = poll(&descriptor, 1, milliseconds);
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char buffer[65536];
  ssize_t got = read(from_child_, buffer, sizeof buffer);
  if (got <= 0) {
    close(from_child_);
    from_child_ = -1;
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool Program::WaitFor(const std::string& text, int seconds) {
  const long until = NowMs() + seconds * 1000L;
  for (;;) {
    std::size_t at = output_.find(text, seen_);
    if (at != std::string::npos) {
      // The next search starts right after this match: 5 characters found at 10 set seen_ to 15.
      // Text that arrived in the same read still counts, and a failed wait leaves seen_ alone.
      seen_ = at + text.size();
      return true;
    }
    long left = until - NowMs();
    if (left <= 0 || !ReadSome(static_cast<int>(left > 200 ? 200 : left))) {
      if (from_child_ < 0) return output_.find(text, seen_) != std::string::npos;
      if (left <= 0) return false;
    }
  }
}

void Program::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// Closing the input comes first, as its end is what tells the program to finish; the output is
// then drained before the child is reaped.
int Program::Finish(int seconds) {
  if (to_child_ >= 0) close(to_child_);
  to_child_ = -1;
  const long until = NowMs() + seconds * 1000L;
  while (from_child_ >= 0 && NowMs() < until) ReadSome(200);
  if (pid_ <= 0) return -1;
  // Output still open here means the time ran out; the kill keeps waitpid from blocking and makes
  // Decode give -1.
  if (from_child_ >= 0) kill(pid_, SIGKILL);
  int wait_status = 0;
  waitpid(pid_, &wait_status, 0);
  pid_ = -1;
  int status = 0, signal_number = 0;
  Decode(wait_status, &status, &signal_number);
  return status;
}

}  // namespace robust
