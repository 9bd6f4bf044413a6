// Shared help for the fuzz targets: quiet output, a private scratch folder,
// files written from fuzz data, and the positions the move readers are tried
// in.
#ifndef PELLIK_FUZZ_SUPPORT_H
#define PELLIK_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The program writes its messages to standard output; the fuzzer reports on
// standard error.  Standard output goes to /dev/null so that millions of
// "illegal move." lines cost nothing.
void SilenceOutput();

// Builds the start-up tables and sets up the initial position, once per
// process, with the program's output silenced and verbosity at 0.
void StartProgram();

// A folder of its own for this process (pellik-fuzz-<process id> under
// $TMPDIR, else /tmp), made on first use and removed with everything in it
// when the process ends normally; folders left by processes that have gone
// are removed when the next one is made.
const std::string& ScratchFolder();
// The program writes its log, game, book and sort files into the working
// folder: while one of these lives, that is the scratch folder.  (The
// fuzzer's own paths stay relative to the folder it was started in.)
class InScratchFolder {
 public:
  InScratchFolder();
  ~InScratchFolder();
  InScratchFolder(const InScratchFolder&) = delete;
  InScratchFolder& operator=(const InScratchFolder&) = delete;

 private:
  int previous_;
};
// Removes every file in a folder (the program makes no sub-folders) and,
// when asked, the folder itself.
void EmptyFolder(const std::string& folder, bool remove_folder);

// Writes bytes to a file; 1 on success.
int WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size);
int WriteFile(const std::string& name, const std::string& text);

// Board descriptions (the "setboard" form) of positions with castling, en
// passant, promotions, captures that two pieces can make, checks, mate and
// stalemate.
extern const char* const seed_positions[];
extern const int seed_position_count;

// Sets up seed position `index` (taken modulo the count) in position[0]
// and returns its side to move.
int SetSeedPosition(int index);

// Aborts with a message on standard error (and appended to the file named
// by PELLIK_FUZZ_FAILURES, if set): the fuzzer records the input.
[[noreturn]] void Fail(const char* what);
inline void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

}  // namespace fuzz

#endif  // PELLIK_FUZZ_SUPPORT_H
