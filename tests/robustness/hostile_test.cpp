// Hostile command streams, each written to the program at once and then
// closed: whatever the stream holds, the program must end within a bound
// after its input has ended, with status 0, and never die of a signal.
// The everyday run tries a few streams; the slow one tries several hundred
// (PELLIK_STREAMS streams from seed PELLIK_FIRST_SEED, when set).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "common/child.h"
#include "robustness/streams.h"

namespace {

// Seconds a stream may take after its input has ended.
constexpr double BOUND = 60;

struct StreamResult {
  bool ended = false;  // within the bound
  int status = -1;
  int signal = 0;
  double seconds = 0;  // from the end of the input to the end of the program
  std::string output;
};

StreamResult RunStream(std::uint32_t seed) {
  StreamResult result;
  TempFolder folder;
  for (const auto& [name, contents] : StreamFiles()) folder.Write(name, contents);
  Launch launch;
  launch.file_size_limit = 256L << 20;  // a log that grows without end
  Child s(folder.path(), {"ansi=off", "alarm=off"}, launch);
  s.Write(HostileStream(seed));
  s.CloseInput();
  double closed = Seconds();
  s.WaitUntil([](const std::string&) { return false; }, BOUND);
  result.ended = !s.output_open();
  result.status = s.Finish(result.ended ? 30 : 0.1);
  result.signal = s.end_signal();
  result.seconds = Seconds() - closed;
  result.output = s.output();
  return result;
}

std::string Tail(const std::string& text) {
  return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

int FromEnvironment(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : otherwise;
}

// The same seed makes the same stream, and the streams are hostile: long
// tokens, bytes that are no text, commands, moves.
TEST(HostileStreams, ASeedNamesItsStream) {
  EXPECT_EQ(HostileStream(7), HostileStream(7));
  EXPECT_NE(HostileStream(7), HostileStream(8));
  std::string many;
  for (std::uint32_t seed = 1; seed <= 50; seed++) many += HostileStream(seed);
  bool control = false, high = false, long_line = false;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < many.size(); i++) {
    unsigned char c = static_cast<unsigned char>(many[i]);
    control |= c < 32 && c != '\n' && c != '\t' && c != '\r';
    high |= c >= 128;
    if (c == '\n') {
      long_line |= i - line_start > 1000;
      line_start = i + 1;
    }
  }
  EXPECT_TRUE(control && high && long_line);
  for (const char* word : {"\nsetboard ", "\nanalyze", "\n?", "\ntest suite.txt"})
    EXPECT_NE(many.find(word), std::string::npos) << word;
}

void RunStreams(std::uint32_t first, int count) {
  int hangs = 0, crashes = 0, failures = 0;
  double slowest = 0;
  for (int i = 0; i < count; i++) {
    std::uint32_t seed = first + static_cast<std::uint32_t>(i);
    StreamResult r = RunStream(seed);
    if (r.seconds > slowest) slowest = r.seconds;
    if (!r.ended) {
      hangs++;
      ADD_FAILURE() << "stream " << seed << " still ran " << BOUND << " s after its input ended:\n"
                    << Tail(r.output);
    } else if (r.signal != 0) {
      crashes++;
      ADD_FAILURE() << "stream " << seed << " ended by signal " << r.signal << ":\n" << Tail(r.output);
    } else if (r.status != 0) {
      failures++;
      ADD_FAILURE() << "stream " << seed << " ended with status " << r.status << ":\n" << Tail(r.output);
    }
  }
  std::printf("%d streams from seed %u: %d hangs, %d crashes, %d other failures; slowest end %.1f s\n", count,
              first, hangs, crashes, failures, slowest);
}

TEST(HostileStreams, AFewStreamsEndCleanly) { RunStreams(1, 8); }

TEST(HostileStreams, SlowSeveralHundredStreamsEndCleanly) {
  RunStreams(static_cast<std::uint32_t>(FromEnvironment("PELLIK_FIRST_SEED", 1000)),
             FromEnvironment("PELLIK_STREAMS", 300));
}

}  // namespace
