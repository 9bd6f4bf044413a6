// scripts/check-layers.sh: the program's own sources pass; a copy of them
// with an include from above, or with a folder the table does not know,
// fails with a message naming the file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// The tests run the layer script as a child process on a source tree and judge it by its exit
// status and the text it prints. CheckLayers packs both into an Outcome. The fixture gives each
// test its own copy of src/ under root_, which the test changes before it runs the script there,
// so the real sources are only ever read.
struct Outcome {
  int status;
  std::string output;
};

// A status of -1 means the shell could not be started or did not exit normally; it equals neither
// the 0 nor the 1 the tests expect, so such a run cannot pass for a verdict.
Outcome CheckLayers(const std::string& root) {
  const std::string command = std::string(PELLIK_SOURCE_DIR) + "/scripts/check-layers.sh '" + root + "' 2>&1";
  Outcome outcome{-1, ""};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// A scratch copy of src/ in a folder of its own.
class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pellik-layers-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::copy(fs::path(PELLIK_SOURCE_DIR) / "src", root_ / "src", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string Read(const std::string& file) {
    std::ifstream in(root_ / file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Adds a line after the first line of a source file.
  void AddLine(const std::string& file, const std::string& line) {
    // The whole text is read before the file is reopened, since opening it for writing empties it.
    // With "// a\nb\n" the newline is at 4 and the new line goes in at 5. The unnamed stream
    // closes at the end of its statement, so the script sees the finished file.
    std::string text = Read(file);
    const std::size_t end = text.find('\n');
    ASSERT_NE(end, std::string::npos) << file;
    text.insert(end + 1, line + "\n");
    std::ofstream(root_ / file) << text;
  }
  fs::path root_;
};

TEST_F(LayersTest, TheProgramsSourcesPass) {
  const Outcome outcome = CheckLayers(PELLIK_SOURCE_DIR);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  // The untouched copy must pass too, or a failure in the other tests could come from the copying
  // and not from the added line.
  const Outcome copy = CheckLayers(root_.string());
  EXPECT_EQ(copy.status, 0) << copy.output;
}

TEST_F(LayersTest, AnIncludeFromAboveFails) {
  struct Case {
    const char* file;
    const char* header;
  };
  for (const Case c :
       {Case{"src/board/setboard.cpp", "search/search.h"}, Case{"src/moves/make.cpp", "driver/command.h"},
        Case{"src/evaluate/evaluate.h", "book/book.h"}, Case{"src/common/input.cpp", "board/board.h"},
        Case{"src/search/search.cpp", "epd/epdglue.h"}}) {
    // Kept so that the file can be put back at the end of the round: each case then meets a tree
    // with its own bad include alone.
    const std::string original = Read(c.file);
    AddLine(c.file, std::string("#include \"") + c.header + "\"");
    const Outcome outcome = CheckLayers(root_.string());
    EXPECT_EQ(outcome.status, 1) << c.file << " " << c.header << "\n" << outcome.output;
    EXPECT_NE(outcome.output.find(std::string(c.file) + ": includes " + c.header), std::string::npos)
        << outcome.output;
    std::ofstream(root_ / c.file) << original;
  }
}

TEST_F(LayersTest, TheSearchAndTheBookMayIncludeEachOther) {
  AddLine("src/search/search.cpp", "#include \"book/book.h\"");
  AddLine("src/book/keys.cpp", "#include \"search/search.h\"");
  const Outcome outcome = CheckLayers(root_.string());
  EXPECT_EQ(outcome.status, 0) << outcome.output;
}

TEST_F(LayersTest, OnlyTheListedFileMayGoUpward) {
  // The interrupt may include the interpreter's header, but nothing else of
  // the driver, and no other search file may include that header.
  AddLine("src/search/interupt.cpp", "#include \"driver/tools.h\"");
  AddLine("src/search/ponder.cpp", "#include \"driver/command.h\"");
  const Outcome outcome = CheckLayers(root_.string());
  // Both bad includes are in the tree for a single run, so the script has to report the second as
  // well as the first.
  EXPECT_EQ(outcome.status, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("src/search/interupt.cpp: includes driver/tools.h"), std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("src/search/ponder.cpp: includes driver/command.h"), std::string::npos)
      << outcome.output;
  // The file name is part of the text searched for, so the expected complaint about ponder.cpp and
  // the same header does not match here.
  EXPECT_EQ(outcome.output.find("interupt.cpp: includes driver/command.h"), std::string::npos)
      << outcome.output;
}

TEST_F(LayersTest, AFolderWithoutALayerFails) {
  fs::create_directory(root_ / "src" / "extra");
  std::ofstream(root_ / "src" / "extra" / "extra.cpp") << "// nothing\n#include \"board/board.h\"\n";
  const Outcome outcome = CheckLayers(root_.string());
  EXPECT_EQ(outcome.status, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("src/extra/extra.cpp: folder extra has no layer"), std::string::npos)
      << outcome.output;
}

}  // namespace
