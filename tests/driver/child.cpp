// Running the built program as a child process.
#include "driver/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The pointers borrow from `arguments`, which must outlive the result; execv needs the closing
// null to find the end of the list.
std::vector<char*> Argv(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(PELLIK_BINARY));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Monotonic seconds, so a change of the system's date cannot stretch or cut short a deadline.
double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Waits for the child, killing it after `seconds`; its exit status or -1.
int Reap(pid_t pid, int seconds) {
  double deadline = Now() + seconds;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    // A child ended by a signal has no exit status and gives -1 too, just as a time-out does.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (Now() > deadline) {
      kill(pid, SIGKILL);
      // This wait blocks, but only until the kill takes effect, and it leaves no zombie behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
}

}  // namespace

std::string RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                       const std::string& input, int* status, int seconds) {
  Program program(folder, arguments);
  // The whole script at once, as a front end that types ahead would send it.
  program.Send(input);
  int code = program.Finish(seconds);
  if (status) *status = code;
  return program.output();
}

Program::Program(const std::string& folder, const std::vector<std::string>& arguments) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  std::vector<char*> argv = Argv(arguments);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    // If the child kept in[1], it would hold its own input open and never see the end of it.
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(PELLIK_BINARY, argv.data());
    // _exit, unlike exit, does not flush the stdio buffers copied from the test by fork.
    _exit(127);
  }
  close(in[0]);
  // While the parent held this end, reading the child's output would never reach its end.
  close(out[1]);
  to_child_ = in[1];
  from_child_ = out[0];
  // A program that ends early must not take the test with it.
  signal(SIGPIPE, SIG_IGN);
}

Program::~Program() {
  if (pid_ > 0) Kill();
  if (from_child_ >= 0) close(from_child_);
}

void Program::Send(const std::string& text) {
  std::size_t done = 0;
  while (to_child_ >= 0 && done < text.size()) {
    // The pipe may fill while the program thinks: keep its output flowing.
    pollfd ends[2] = {{to_child_, POLLOUT, 0}, {from_child_, POLLIN, 0}};
    if (poll(ends, 2, 1000) <= 0) continue;
    // Once the output has ended, from_child_ is -1, an entry poll ignores.
    if (ends[1].revents) ReadSome(0);
    if (ends[0].revents & POLLOUT) {
      ssize_t n = write(to_child_, text.data() + done, text.size() - done);
      // With SIGPIPE ignored, writing to an ended program fails here and the rest of the text is
      // dropped.
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    } else if (ends[0].revents & (POLLERR | POLLHUP)) {
      return;
    }
  }
}

bool Program::ReadSome(int milliseconds) {
  if (from_child_ < 0) return false;
  pollfd end = {from_child_, POLLIN, 0};
  // A time-out counts as true: false means only that the output has ended.
  if (poll(&end, 1, milliseconds) <= 0) return true;
  char buffer[65536];
  ssize_t n = read(from_child_, buffer, sizeof buffer);
  if (n <= 0) {
    close(from_child_);
    from_child_ = -1;
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool Program::ReadUntil(const std::function<bool(const std::string&)>& done, int seconds) {
  double deadline = Now() + seconds;
  while (!done(output_)) {
    if (Now() > deadline) return false;
    if (!ReadSome(50) && !done(output_)) return false;
  }
  return true;
}

bool Program::ReadUntilText(const std::string& text, int seconds) {
  // Only text arriving after this call counts; output already collected is not searched.
  std::size_t from = output_.size();
  return ReadUntil([&](const std::string& all) { return all.find(text, from) != std::string::npos; },
                   seconds);
}

int Program::Finish(int seconds) {
  if (to_child_ >= 0) close(to_child_);
  to_child_ = -1;
  double deadline = Now() + seconds;
  while (from_child_ >= 0 && Now() < deadline) ReadSome(50);
  // Output still open means the time is used up, so one second is left before the kill. Otherwise
  // the wait starts afresh: with 60, output ending at second 10 allows an exit until about second
  // 70.
  int status = Reap(pid_, from_child_ >= 0 ? 1 : seconds);
  pid_ = -1;
  return status;
}

// from_child_ stays open, so what the program wrote before it died can still be read.
void Program::Kill() {
  if (to_child_ >= 0) close(to_child_);
  to_child_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}
