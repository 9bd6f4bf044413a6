// Fuzz target: the whole program at its console.  The input (after its first
// byte) is the program's standard input; the program starts as from the
// command line, runs its main loop over the input and ends the way it ends
// for a user: "quit", "end", or the end of the input.
//
// The program is made of process-wide state and ends through exit(), so each
// input runs in a child process of its own, in a fresh folder holding a few
// files to work on (a game to continue, games to build a book from, an EPD
// file, a test suite, and, as the first byte says, both books).  The
// child reports the code it ran back to the fuzzer: its coverage counters are
// copied into shared memory when it exits and merged into the parent's, so
// the fuzzer is guided as if the program ran in its own process.
//
// The first byte picks the start: 0 a new game, 1 "c" (continue the game in
// game.001), 2 server mode ("ics"), 3 without hash tables (its value modulo
// 4).  The first two have both books and the other two none; bit 2 of the
// byte turns that round.  Every start sets "sd=2" on the command line;
// commands may raise it.
//
// Set PELLIK_FUZZ_SHOW to see the program's output on standard error, and
// PELLIK_FUZZ_TIMES to have each run's time and coverage reported.
//
// What counts as a fault: any exit status other than 0, a death by signal, a
// sanitizer report, a leak, or an input that runs for more than ten seconds.
// To keep the runs short and the files inside the folder, the input is
// edited before it is run, in ways that do not change what the command
// interpreter sees otherwise:
//   - a '/' that does not follow a letter or a digit becomes '_' and ".."
//     becomes "._", so that no file name can leave the folder (a rank
//     separator or "extension/check" always follows a letter or a digit);
//   - the depth after "perft" is cut to at most 4 (deeper trees are only
//     slow), and a word that selects "perf" or "bench" gets an upper-case
//     first letter (the benchmarks take seconds and test nothing else);
//   - after the first 300 ms every search is told to stop, as if its time
//     were up, every 20 ms: a deep "sd" or a long time control then still
//     ends at once, while a loop that ignores the stop is found as a hang.
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/start.h"
#include "search/search.h"
#include "support.h"

extern "C" {
// Sanitizer settings of this program: allocations the program cannot get
// must fail the way malloc() fails (it handles that), not end the run, and
// very large requests ("hash 40") must fail rather than exhaust the machine.
const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=512:handle_abort=1:"
         "detect_leaks=1:quarantine_size_mb=16";
}
}

namespace {

// The fuzzer's coverage counters, one byte per edge, in the program's
// section "__sancov_cntrs"; and their copy shared with the child.
std::uint8_t* counters = nullptr;
std::uint8_t* shared_counters = nullptr;
std::size_t counter_count = 0;

int FindLoadBias(struct dl_phdr_info* info, std::size_t, void* data) {
  // The first object listed is the program itself.
  *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
  return 1;
}

// Finds the counters from the program file's section table.  (Naming the
// linker's __start_/__stop_ symbols in this file would hand the fuzzer's own
// start-up code empty bounds.)
void FindCounters() {
  FILE* self = fopen("/proc/self/exe", "rb");
  if (!self) return;
  Elf64_Ehdr header;
  std::vector<Elf64_Shdr> sections;
  std::vector<char> names;
  bool ok = fread(&header, sizeof header, 1, self) == 1 && header.e_shentsize == sizeof(Elf64_Shdr) &&
            header.e_shstrndx < header.e_shnum;
  if (ok) {
    sections.resize(header.e_shnum);
    ok = fseek(self, static_cast<long>(header.e_shoff), SEEK_SET) == 0 &&
         fread(sections.data(), sizeof(Elf64_Shdr), sections.size(), self) == sections.size();
  }
  if (ok) {
    const Elf64_Shdr& table = sections[header.e_shstrndx];
    names.resize(table.sh_size + 1, 0);
    ok = fseek(self, static_cast<long>(table.sh_offset), SEEK_SET) == 0 &&
         fread(names.data(), 1, table.sh_size, self) == table.sh_size;
  }
  fclose(self);
  if (!ok) return;
  std::uintptr_t bias = 0;
  dl_iterate_phdr(FindLoadBias, &bias);
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= names.size() - 1) continue;
    if (std::strcmp(names.data() + section.sh_name, "__sancov_cntrs") != 0) continue;
    counters = reinterpret_cast<std::uint8_t*>(bias + section.sh_addr);
    counter_count = section.sh_size;
  }
}

std::string template_folder, run_folder, input_file;

// ---------------------------------------------------------------------------
// The files every run starts with.

// 1. e4 e5 2. Nf3 Nc6 3. Bb5, in ten-character slots as the program writes them.
const char* const game_moves = "        e4        e5       Nf3       Nc6       Bb5 ";

const char* const games_text =
    "[Game one 1-0]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 1-0\n"
    "[Game two 0-1]\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 0-1\n"
    "[Game three 1/2-1/2]\n1. e4! c5 2. Nf3 d6!? 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 1/2-1/2\n"
    "[Game four]\n1. c4/! e5 2. Nc3 Nf6 3. g3 d5 4. cxd5 Nxd5\n";

const char* const epd_text =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; id \"start\";\n"
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5 Bc4; pv Bb5 a6;\n"
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"mate\";\n"
    "4k3/8/8/8/8/8/4P3/4K3 w - - am Kd1; acn 100; acs 1;\n";

const char* const suite_text =
    "title mate in one\nsetboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w\nsolution Rd8\n"
    "title start\nsetboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\nsolution e4 d4\n"
    "end\n";

const char* const read_text = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6\n";

// Builds both books in the template folder, in a child so that the parent's
// state stays that of a program that has not started.
void BuildTemplateBooks() {
  pid_t child = fork();
  if (child < 0) fuzz::Fail("fork failed");
  if (child == 0) {
    if (chdir(template_folder.c_str()) != 0) _exit(1);
    verbosity_level = 0;
    for (const char* name : {"book.bin", "books.bin"}) {
      FILE* source = fopen("games.pgn", "r");
      if (!source) _exit(1);
      BookUpCreate(name, source, 0, 256);
      fclose(source);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fuzz::Fail("could not build the template books");
}

void MakeTemplate() {
  template_folder = fuzz::ScratchFolder() + "/template";
  run_folder = fuzz::ScratchFolder() + "/run";
  input_file = fuzz::ScratchFolder() + "/input";
  mkdir(template_folder.c_str(), 0700);
  const std::string t = template_folder + "/";
  bool ok = fuzz::WriteFile(t + "game.001", game_moves) && fuzz::WriteFile(t + "log.001", "Pellik v8.22\n") &&
            fuzz::WriteFile(t + "games.pgn", games_text) && fuzz::WriteFile(t + "suite.epd", epd_text) &&
            fuzz::WriteFile(t + "suite.txt", suite_text) && fuzz::WriteFile(t + "moves.txt", read_text);
  if (!ok) fuzz::Fail("cannot write the template files");
  BuildTemplateBooks();
}

bool CopyFile(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY);
  if (in < 0) return false;
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  bool ok = out >= 0;
  static char buffer[1 << 16];
  ssize_t n;
  while (ok && (n = read(in, buffer, sizeof buffer)) > 0)
    ok = write(out, buffer, static_cast<std::size_t>(n)) == n;
  close(in);
  if (out >= 0) ok = close(out) == 0 && ok;
  return ok;
}

void PrepareRunFolder(bool with_books) {
  fuzz::EmptyFolder(run_folder, true);
  if (mkdir(run_folder.c_str(), 0700) != 0) fuzz::Fail("cannot create the run folder");
  for (const char* name :
       {"game.001", "log.001", "games.pgn", "suite.epd", "suite.txt", "moves.txt", "book.bin", "books.bin"}) {
    if (!with_books && (!std::strcmp(name, "book.bin") || !std::strcmp(name, "books.bin"))) continue;
    if (!CopyFile(template_folder + "/" + name, run_folder + "/" + name))
      fuzz::Fail("cannot copy a template file");
  }
}

// ---------------------------------------------------------------------------
// The edits of the input described at the top.

std::string EditInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i < text.size(); i++) {
    if (text[i] == '/' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) text[i] = '_';
    if (text[i] == '.' && i > 0 && text[i - 1] == '.') text[i] = '_';
  }
  for (std::size_t at = text.find("perft"); at != std::string::npos; at = text.find("perft", at + 1)) {
    // The rest of this word and the next word: digits above 4 become 4, and
    // a digit after a digit becomes a blank.
    std::size_t i = at + 5;
    int words = 0;
    bool in_word = true;
    for (; i < text.size() && words < 2; i++) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      // Words end where the program's reader ends them: at white space (a
      // NUL byte is part of a word).
      bool space = std::isspace(c);
      if (space && in_word) words++;
      in_word = !space;
      if (std::isdigit(c)) {
        if (i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1])))
          text[i] = ' ';
        else if (c > '4')
          text[i] = '4';
      }
    }
  }
  // The benchmarks "perf" and "bench" take a second or more each and do
  // nothing the other commands do not: a word that would select one of them
  // gets an upper-case first letter, which no command begins with.
  for (std::size_t i = 0; i < text.size();) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) i++;
    std::size_t end = i;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) end++;
    std::string word = text.substr(i, end - i);
    word = word.substr(0, word.find_first_of("=/"));
    bool perf = !word.empty() && std::string("perf").compare(0, word.size(), word) == 0;
    bool bench = word.size() >= 2 && std::string("bench").compare(0, word.size(), word) == 0;
    if (perf || bench) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    i = end;
  }
  return text;
}

// ---------------------------------------------------------------------------
// The child.

// The child's exit status when it leaked memory.
constexpr int leak_status = 86;

// The clock of a run: searches are stopped from the first tick on, a run
// still going at the last is a hang.
constexpr int tick_ms = 20;
constexpr int first_tick_ms = 300;
constexpr int hang_ms = 10000;
volatile sig_atomic_t ticks = 0;

void Tick(int) {
  ticks = ticks + 1;
  abort_search = 1;
  time_abort = 1;
  if (first_tick_ms + ticks * tick_ms >= hang_ms) {
    static const char message[] = "pellik fuzz: the input ran for more than ten seconds\n";
    if (write(2, message, sizeof message - 1) < 0) {
    }
    abort();
  }
}

// Runs when the program ends through exit(): hands the coverage over, looks
// for leaks, and leaves without running the fuzzer's own exit handlers.
void AtExit(int status, void*) {
  if (shared_counters) std::memcpy(shared_counters, counters, counter_count);
  if (__lsan_do_recoverable_leak_check()) _exit(leak_status);
  _exit(status);
}

[[noreturn]] void RunChild(int mode) {
  if (chdir(run_folder.c_str()) != 0) _exit(90);
  int in = open(input_file.c_str(), O_RDONLY);
  if (in < 0 || dup2(in, 0) < 0) _exit(90);
  close(in);
  // To see what the program says about an input, set PELLIK_FUZZ_SHOW.
  if (getenv("PELLIK_FUZZ_SHOW")) dup2(2, 1);
  InputRestart();
  on_exit(AtExit, nullptr);
  struct sigaction action = {};
  action.sa_handler = Tick;
  action.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &action, nullptr);
  struct itimerval timer = {{0, tick_ms * 1000}, {0, first_tick_ms * 1000}};
  setitimer(ITIMER_REAL, &timer, nullptr);

  std::vector<const char*> args = {"pellik"};
  if (mode == 1) args.push_back("c");
  args.push_back("sd=2");
  if (mode == 2) args.push_back("ics");
  if (mode == 3) {
    args.push_back("hash=0");
    args.push_back("hashp=0");
    args.push_back("hashk=0");
  }
  args.push_back(nullptr);
  PellikMain(static_cast<int>(args.size()) - 1, const_cast<char**>(args.data()));
  exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // A child forked while another thread holds a lock (the fuzzer's memory
  // watch runs in one) can wait for it for ever.
  bool single_thread = false;
  for (int i = 1; i < *argc; i++)
    single_thread = single_thread || !std::strcmp((*argv)[i], "-rss_limit_mb=0");
  if (!single_thread) fprintf(stderr, "pellik fuzz: run the console target with -rss_limit_mb=0\n");
  fuzz::SilenceOutput();
  InitializeBoardTables();
  FindCounters();
  if (counters && counter_count) {
    void* shared = mmap(nullptr, counter_count, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) fuzz::Fail("cannot map shared memory for the coverage");
    shared_counters = static_cast<std::uint8_t*>(shared);
  }
  MakeTemplate();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] % 4;
  // Bit 2 of the first byte turns the books the other way: the books hide
  // paths (a book move needs no search), so every start runs without them
  // too, and server mode and the start without tables with them.
  const bool flipped = (data[0] & 4) != 0;
  PrepareRunFolder((mode < 2) != flipped);
  if (!fuzz::WriteFile(input_file, EditInput(data + 1, size - 1))) fuzz::Fail("cannot write the input file");
  if (shared_counters) std::memset(shared_counters, 0, counter_count);
  fflush(stdout);
  fflush(stderr);
  struct timeval started;
  gettimeofday(&started, nullptr);
  pid_t child = fork();
  if (child < 0) fuzz::Fail("fork failed");
  if (child == 0) RunChild(mode);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (getenv("PELLIK_FUZZ_TIMES") && shared_counters) {
    struct timeval ended;
    gettimeofday(&ended, nullptr);
    long ms = (ended.tv_sec - started.tv_sec) * 1000 + (ended.tv_usec - started.tv_usec) / 1000;
    std::size_t nz = 0;
    for (std::size_t i = 0; i < counter_count; i++) nz += shared_counters[i] != 0;
    fprintf(stderr, "child: %ld ms, %zu of %zu counters\n", ms, nz, counter_count);
  }
  if (shared_counters)
    for (std::size_t i = 0; i < counter_count; i++)
      if (shared_counters[i] > counters[i]) counters[i] = shared_counters[i];
  static char fault[64];
  if (WIFSIGNALED(status)) {
    snprintf(fault, sizeof fault, "the program died of signal %d", WTERMSIG(status));
    fuzz::Fail(fault);
  }
  if (WEXITSTATUS(status) == leak_status) fuzz::Fail("the program leaked memory");
  if (WEXITSTATUS(status) != 0) {
    snprintf(fault, sizeof fault, "the program ended with status %d", WEXITSTATUS(status));
    fuzz::Fail(fault);
  }
  return 0;
}
