// Running the built program behind pipes, as a front end does.
#include "protocols/engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "driver/driver.h"

double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

namespace {

std::string RemoveAll(const std::string& folder) {
  std::string command = "rm -rf '" + folder + "'";
  if (std::system(command.c_str()) != 0) return folder;
  return "";
}

}  // namespace

Engine::Engine(const std::vector<std::string>& arguments) {
  char pattern[] = "/tmp/pellik-protocols-XXXXXX";
  if (!mkdtemp(pattern)) return;
  folder_ = pattern;
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(PELLIK_BINARY));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    // The program's own messages to the error stream are not the protocol.
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    if (chdir(folder_.c_str()) != 0) _exit(126);
    execv(PELLIK_BINARY, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  to_ = in[1];
  from_ = out[0];
  // An engine that ends early must not take the test with it.
  signal(SIGPIPE, SIG_IGN);
}

Engine::~Engine() {
  if (to_ >= 0) close(to_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
  if (from_ >= 0) close(from_);
  if (!folder_.empty()) RemoveAll(folder_);
}

void Engine::Send(const std::string& line) {
  std::string text = line + "\n";
  std::size_t done = 0;
  while (to_ >= 0 && done < text.size()) {
    ssize_t n = write(to_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

bool Engine::Fill(double seconds) {
  if (from_ < 0) return false;
  pollfd end = {from_, POLLIN, 0};
  int ready = poll(&end, 1, static_cast<int>(seconds * 1000));
  if (ready <= 0) return true;
  char buffer[65536];
  ssize_t n = read(from_, buffer, sizeof buffer);
  if (n <= 0) {
    close(from_);
    from_ = -1;
    return false;
  }
  pending_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool Engine::NextLine(std::string& line, double seconds) {
  double deadline = Seconds() + seconds;
  for (;;) {
    std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return true;
    }
    double left = deadline - Seconds();
    if (left <= 0) return false;
    if (!Fill(left < 0.05 ? left : 0.05) && pending_.find('\n') == std::string::npos) return false;
  }
}

bool Engine::WaitFor(const std::function<bool(const std::string&)>& match, std::string* found, double seconds,
                     std::vector<std::string>* seen) {
  double deadline = Seconds() + seconds;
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

bool Engine::WaitForPrefix(const std::string& prefix, std::string* found, double seconds,
                           std::vector<std::string>* seen) {
  return WaitFor([&](const std::string& line) { return StartsWith(line, prefix); }, found, seconds, seen);
}

bool Engine::Quiet(double seconds) {
  double deadline = Seconds() + seconds;
  while (pending_.find('\n') == std::string::npos) {
    double left = deadline - Seconds();
    if (left <= 0) return true;
    if (!Fill(left < 0.05 ? left : 0.05)) return pending_.find('\n') == std::string::npos;
  }
  return false;
}

void Engine::Signal(int number) {
  if (pid_ > 0) kill(pid_, number);
}

bool Engine::Alive() {
  if (pid_ <= 0) return false;
  int status;
  return waitpid(pid_, &status, WNOHANG) == 0;
}

int Engine::Finish(double seconds) {
  if (to_ >= 0) close(to_);
  to_ = -1;
  double deadline = Seconds() + seconds;
  while (pid_ > 0) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (Seconds() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    // Keep its output flowing so that it never blocks on a full pipe.
    Fill(0.01);
  }
  return -1;
}

std::string Word(const std::string& line, const std::string& keyword) {
  std::size_t at = 0;
  for (;;) {
    at = line.find(keyword, at);
    if (at == std::string::npos) return "";
    bool starts = at == 0 || line[at - 1] == ' ';
    std::size_t after = at + keyword.size();
    if (starts && after < line.size() && line[after] == ' ') {
      std::size_t begin = after + 1, end = line.find(' ', begin);
      return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    }
    at = after;
  }
}

bool StartsWith(const std::string& line, const std::string& prefix) { return line.compare(0, prefix.size(), prefix) == 0; }

void RefereeStart(const std::string& fen) {
  if (fen.empty()) {
    GameReset();
    return;
  }
  FenPosition position_of_test;
  char error[FEN_ERROR_SIZE];
  if (ParseFen(fen.c_str(), position_of_test, error, sizeof error)) GameFrom(position_of_test);
}

bool RefereePlay(const std::string& move) {
  if (move.size() < 4 || move.size() > 5) return false;
  Move m = ProtocolParseMove(move.c_str());
  // Only coordinates count: the forgiving reader of algebraic notation must
  // not make a malformed answer look legal.
  if (!m || move != ProtocolMoveText(m)) return false;
  GamePlay(m);
  return true;
}

std::vector<std::string> RefereeMoves() {
  static Move list[MOVE_LIST_SIZE];
  int n = GameLegalMoves(list);
  std::vector<std::string> moves;
  for (int i = 0; i < n; i++) moves.push_back(ProtocolMoveText(list[i]));
  return moves;
}
