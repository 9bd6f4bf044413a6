// Output to the screen and the log, the formatting of times and scores, and
// the clock.
#include "common/output.h"

#include <sys/time.h>
#include <sys/times.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

int verbosity_level = 9;
FILE* log_file = nullptr;
long long log_limit = DEFAULT_LOG_LIMIT;
int ansi = 1;

// The offset of the log at which this game's log began.
static long log_begin = 0;

void LogStart() {
  log_begin = 0;
  if (log_file && fseek(log_file, 0, SEEK_END) == 0) {
    long at = ftell(log_file);
    if (at > 0) log_begin = at;
  }
}

void LogCheck() {
  if (!log_file || log_limit <= 0) return;
  long at = ftell(log_file);
  if (at < 0 || at - log_begin <= log_limit) return;
  fprintf(log_file, "\nthe log has reached its limit of %lld kB for this game; nothing more is logged.\n",
          log_limit / 1024);
  fclose(log_file);
  log_file = nullptr;
}

void Print(int level, const char* format, ...) {
  va_list ap;
  if (verbosity_level >= level) {
    va_start(ap, format);
    vprintf(format, ap);
    va_end(ap);
  }
  if (log_file) {
    va_start(ap, format);
    vfprintf(log_file, format, ap);
    va_end(ap);
    if (fflush(log_file) != 0 || ferror(log_file)) {
      // A full disk: the log keeps what it has, and the game goes on
      // without it.
      printf("unable to write the log file; the log ends here.\n");
      fclose(log_file);
      log_file = nullptr;
    }
    LogCheck();
  }
  fflush(stdout);
}

long long GetTimeMilliseconds(int kind) {
  if (kind == 0) {
    struct tms t;
    times(&t);
    static const long ticks = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
    std::uint64_t total = static_cast<std::uint64_t>(t.tms_utime) + static_cast<std::uint64_t>(t.tms_stime);
    // Multiplying first keeps the fraction of a second: at 100 ticks a second, 257 ticks give
    // 2570, where dividing first would give 2000.
    return static_cast<long long>(total * 1000 / static_cast<std::uint64_t>(ticks));
  }
  if (kind == 1) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<long long>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
  }
  return 0;
}

unsigned int GetTime(int kind) {
  // The tenths wrap around as an unsigned number; differences stay right.
  return static_cast<unsigned int>(static_cast<std::uint64_t>(GetTimeMilliseconds(kind)) / 100);
}

long long GetTimeMicroseconds(int kind) {
  struct timespec t;
  if (kind != 0 && kind != 1) return 0;
  // A failed reading gives 0, like an unknown kind. The monotonic clock starts at an arbitrary
  // point, so its readings cannot be compared with those of GetTimeMilliseconds(1).
  if (clock_gettime(kind == 0 ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &t) != 0) return 0;
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The next call overwrites the buffer, so use the text before calling again. From 600 tenths (one
// minute) on, the tenths are dropped: 754 gives 1:15, while 599 gives 59.9s.
const char* DisplayTime(unsigned int time) {
  static char out[32];
  if (time >= 600)
    snprintf(out, sizeof out, "%3u:%02u", time / 600, (time / 10) % 60);
  else
    snprintf(out, sizeof out, "%5.1fs", static_cast<float>(time) * 0.1f);
  return out;
}

// Near 65536 the value is a mate, and half its distance from 65536 is the number shown: 65530
// gives Mat03, -65530 gives -Mat03. Up to 65435 either way it is a plain score, 1250 giving 1.250.
const char* DisplayEvaluation(int value) {
  static char out[32];
  if (value >= -65435 && value <= 65435)
    snprintf(out, sizeof out, "%8.3f", static_cast<float>(value) * 0.001f);
  else if (std::abs(value) > 65536)
    snprintf(out, sizeof out, "%s", value > 0 ? " +infnty" : " -infnty");
  else if (value == 65534)
    snprintf(out, sizeof out, "    Mate");
  else if (value == -65535)
    snprintf(out, sizeof out, "   -Mate");
  else if (value > 0)
    snprintf(out, sizeof out, "   Mat%.2d", (65536 - value) / 2);
  else
    snprintf(out, sizeof out, "  -Mat%.2d", (65536 + value) / 2);
  return out;
}

int OutputIsTerminal() { return isatty(fileno(stdout)); }

const char* Reverse() { return ansi ? "\033[7m" : ""; }
const char* Normal() { return ansi ? "\033[0m" : ""; }
