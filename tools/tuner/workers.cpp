// Work shared among child processes: the program keeps its positions and
// tables in global state, so each worker is a process of its own, with a
// copy of everything, and sends back its answer through a pipe.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tuner.h"

namespace {
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = read(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

std::vector<std::vector<char>> InWorkers(int workers,
                                         const std::function<std::vector<char>(int, int)>& work) {
  std::vector<int> pipes(workers);
  std::vector<pid_t> children(workers);
  std::fflush(stdout);
  for (int i = 0; i < workers; i++) {
    int fds[2];
    if (pipe(fds) != 0) {
      std::perror("pipe");
      std::exit(1);
    }
    pid_t child = fork();
    if (child < 0) {
      std::perror("fork");
      std::exit(1);
    }
    if (child == 0) {
      close(fds[0]);
      std::vector<char> answer = work(i, workers);
      std::uint64_t size = answer.size();
      bool ok = WriteAll(fds[1], reinterpret_cast<const char*>(&size), sizeof size) &&
                WriteAll(fds[1], answer.data(), answer.size());
      close(fds[1]);
      std::fflush(stdout);
      _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    pipes[i] = fds[0];
    children[i] = child;
  }
  std::vector<std::vector<char>> answers(workers);
  for (int i = 0; i < workers; i++) {
    std::uint64_t size = 0;
    if (!ReadAll(pipes[i], reinterpret_cast<char*>(&size), sizeof size)) {
      std::fprintf(stderr, "tuner: worker %d sent nothing\n", i);
      std::exit(1);
    }
    answers[i].resize(size);
    if (!ReadAll(pipes[i], answers[i].data(), size)) {
      std::fprintf(stderr, "tuner: worker %d's answer is cut short\n", i);
      std::exit(1);
    }
    close(pipes[i]);
  }
  for (int i = 0; i < workers; i++) {
    int status = 0;
    waitpid(children[i], &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "tuner: worker %d failed\n", i);
      std::exit(1);
    }
  }
  return answers;
}
