// scripts/build-fast.sh: the program built with profile feedback searches
// and counts exactly as the plain build does (the same bench nodes, the
// same perft).  Two whole builds: slow.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs a shell command; its standard output and error, and its exit status.
std::string Shell(const std::string& command, int* status) {
  std::string output;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    *status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int result = pclose(pipe);
  *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

// The bench and a perft of a program, run in `folder`: its node counts,
// which must not depend on how the program was built (the times do).
std::string Counts(const std::string& program, const fs::path& folder) {
  int status = 0;
  const std::string out = Shell("cd '" + folder.string() + "' && printf 'bench\\nsetboard " +
                                    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq\\n" +
                                    "perft 4\\nquit\\n' | '" + program + "'",
                                &status);
  EXPECT_EQ(status, 0) << out;
  std::string counts;
  for (const char* word : {"bench: ", "total moves="}) {
    const std::size_t at = out.find(word);
    if (at == std::string::npos) continue;
    const std::size_t end = out.find_first_not_of("0123456789", at + std::string(word).size());
    counts += out.substr(at, end - at) + "\n";
  }
  return counts;
}

TEST(BuildFastSlow, ProfiledProgramSearchesAsThePlainOne) {
  char pattern[] = "/tmp/pellik-build-fast-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path scratch = pattern;
  int status = 0;
  const std::string build = (scratch / "fast").string();
  const std::string log = Shell(
      std::string(PELLIK_SOURCE_DIR) + "/scripts/build-fast.sh '" + build + "' -DPELLIK_TESTS=OFF", &status);
  ASSERT_EQ(status, 0) << log;
  fs::create_directory(scratch / "plain");
  fs::create_directory(scratch / "profiled");
  const std::string plain = Counts(PELLIK_BINARY, scratch / "plain");
  const std::string profiled = Counts(build + "/pellik", scratch / "profiled");
  EXPECT_NE(plain.find("bench: "), std::string::npos) << plain;
  EXPECT_NE(plain.find("total moves=4185552"), std::string::npos) << plain;  // 4,085,603 leaves and the rest
  EXPECT_EQ(plain, profiled);
  fs::remove_all(scratch);
}

}  // namespace
