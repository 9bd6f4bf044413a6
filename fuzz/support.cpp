// Shared help for the fuzz targets.
#include "support.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "common/game.h"
#include "common/output.h"
#include "search/search.h"

namespace fuzz {

void SilenceOutput() {
  fflush(stdout);
  if (!freopen("/dev/null", "w", stdout)) Fail("cannot send standard output to /dev/null");
}

void StartProgram() {
  static bool started = false;
  if (started) return;
  started = true;
  SilenceOutput();
  verbosity_level = 0;
  InitializeBoardTables();
  InitializeChessBoard(&position[0]);
}

void EmptyFolder(const std::string& folder, bool remove_folder) {
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
      std::string name = folder + "/" + entry->d_name;
      unlink(name.c_str());
    }
    closedir(dir);
  }
  if (remove_folder) rmdir(folder.c_str());
}

static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

static std::string scratch;
static pid_t scratch_owner = 0;

static void RemoveScratch() {
  // A child process that ends through exit() must not remove its parent's
  // folder.
  if (!scratch.empty() && getpid() == scratch_owner)
    nftw(scratch.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

// The fuzzer often ends its processes without running their exit handlers
// (its fork mode stops a worker after each job), so their folders stay
// behind.  Each folder is named after its process; those of processes that
// no longer run are removed when a new one starts.
static void RemoveAbandonedFolders(const std::string& base) {
  DIR* dir = opendir(base.c_str());
  if (!dir) return;
  static constexpr char prefix[] = "pellik-fuzz-";
  while (dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix, sizeof prefix - 1) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(entry->d_name + sizeof prefix - 1, &end, 10);
    if (end == entry->d_name + sizeof prefix - 1 || *end || pid <= 0) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::string folder = base + "/" + entry->d_name;
    nftw(folder.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
  }
  closedir(dir);
}

const std::string& ScratchFolder() {
  if (scratch.empty()) {
    const char* tmp = getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    RemoveAbandonedFolders(base);
    std::string name = base + "/pellik-fuzz-" + std::to_string(getpid());
    nftw(name.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    if (mkdir(name.c_str(), 0700) != 0) Fail("cannot create a scratch folder");
    scratch = name;
    scratch_owner = getpid();
    atexit(RemoveScratch);
  }
  return scratch;
}

InScratchFolder::InScratchFolder() : previous_(open(".", O_RDONLY | O_DIRECTORY)) {
  if (previous_ < 0 || chdir(ScratchFolder().c_str()) != 0) Fail("cannot enter the scratch folder");
}

InScratchFolder::~InScratchFolder() {
  if (fchdir(previous_) != 0) Fail("cannot leave the scratch folder");
  close(previous_);
}

int WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  FILE* file = fopen(name.c_str(), "wb");
  if (!file) return 0;
  bool ok = (size == 0 || fwrite(data, 1, size, file) == size);
  ok = fclose(file) == 0 && ok;
  return ok;
}

int WriteFile(const std::string& name, const std::string& text) {
  return WriteFile(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

const char* const seed_positions[] = {
    // The initial position, and after 1. e4 with its en-passant square.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
    // Both castlings, pins, a pawn that can take en passant after b5-b4 ...
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ",
    // En passant on f6.
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
    // Promotions for both sides, one with a capture.
    "1n2k3/P7/8/8/8/8/6p1/4K2R b K",
    "8/1P4k1/8/8/8/8/6Kp/8 w",
    // Two knights reach d2; a pawn and a bishop both take on c3.
    "4k3/8/8/8/8/5N2/8/1N2K3 w",
    "4k3/8/8/8/8/2p5/1P6/4B1K1 w",
    // Two rooks on one file, four queens.
    "4k3/8/8/8/4R3/8/8/4RK2 w",
    "3k4/8/8/2Q1Q3/8/2Q1Q3/8/3K4 w",
    // Black in check; Black mated; Black stalemated.
    "4k3/8/8/8/8/8/4R3/4K3 b",
    "7k/6Q1/6K1/8/8/8/8/8 b",
    "7k/5Q2/6K1/8/8/8/8/8 b",
};
const int seed_position_count = sizeof seed_positions / sizeof seed_positions[0];

int SetSeedPosition(int index) {
  index %= seed_position_count;
  if (index < 0) index += seed_position_count;
  if (SetBoardFromText(seed_positions[index])) ForgetSearchMemory();
  return wtm;
}

void Fail(const char* what) {
  fprintf(stderr, "pellik fuzz check failed: %s\n", what);
  fflush(stderr);
  // The fuzzer's fork mode keeps only the input; the reason can be kept in
  // a file of the user's choice.
  if (const char* log = getenv("PELLIK_FUZZ_FAILURES")) {
    if (FILE* file = fopen(log, "a")) {
      fprintf(file, "%d: %s\n", static_cast<int>(getpid()), what);
      fclose(file);
    }
  }
  abort();
}

}  // namespace fuzz
