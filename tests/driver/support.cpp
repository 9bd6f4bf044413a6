// Shared fixture and helpers of the driver tests.
#include "driver/support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "book/book.h"
#include "common/game.h"
#include "common/input.h"
#include "common/keyboard.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/records.h"
#include "epd/epdglue.h"
#include "moves/moves.h"
#include "search/search.h"

// Makes `text` the command input by way of a temporary file, and remembers the stream that was in
// use.
CommandInput::CommandInput(const std::string& text) : saved_(input_stream) {
  file_ = std::tmpfile();
  std::fputs(text.c_str(), file_);
  // Writing left the position at the end of the file; without this the first read would find
  // nothing.
  std::rewind(file_);
  input_stream = file_;
}

CommandInput::~CommandInput() {
  // Puts the old stream back just when the input is still this file: a command may have switched
  // to another one, which must stay. This comes before the close, so that input_stream does not
  // point to a closed file.
  if (file_ && input_stream == file_) input_stream = saved_;
  if (file_) std::fclose(file_);
}

// What the command left unread, which this call uses up. `c` is an int so that EOF stays distinct
// from a character.
std::string CommandInput::Rest() {
  std::string rest;
  int c;
  while ((c = ReadChar(file_)) != EOF) rest += static_cast<char>(c);
  return rest;
}

// Puts the reading end of a pipe in place of descriptor 0, keeping a duplicate of the old one to
// restore. If pipe() fails, standard input stays as it was.
StdinPipe::StdinPipe() {
  int ends[2];
  if (pipe(ends) != 0) return;
  saved_ = dup(0);
  dup2(ends[0], 0);
  close(ends[0]);
  writer_ = ends[1];
  // The descriptor has changed beneath the input code, so it is restarted here and again when the
  // old one returns.
  InputRestart();
}

StdinPipe::~StdinPipe() {
  Close();
  if (saved_ >= 0) {
    dup2(saved_, 0);
    close(saved_);
  }
  InputRestart();
}

// Does nothing once the pipe is closed. The text goes out in one call that must take all of it;
// more than the pipe can hold would wait for a reader.
void StdinPipe::Write(const std::string& text) {
  if (writer_ < 0) return;
  ssize_t written = write(writer_, text.data(), text.size());
  ASSERT_EQ(written, static_cast<ssize_t>(text.size()));
}

void StdinPipe::Close() {
  if (writer_ >= 0) close(writer_);
  // Marks the end as closed, so that the destructor's second call does not close a number that may
  // by then belong to another file.
  writer_ = -1;
}

ScratchFolder::ScratchFolder() {
  saved_cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(folder_.path());
}

// Leaves the folder before `folder_` is destroyed, as members go after this body has run.
ScratchFolder::~ScratchFolder() { std::filesystem::current_path(saved_cwd_); }

// Runs the program as a process of its own in `folder`, with `script` as its piped input, and
// returns its output. `status` may be null.
std::string RunAtConsole(const std::string& folder, const std::vector<std::string>& arguments,
                         const std::string& script, int* status, int seconds) {
  ProgramRun run;
  run.arguments = arguments;
  run.input = script;
  run.input_through_pipe = true;
  run.errors = ErrorOutput::inherited;
  run.seconds = seconds;
  Outcome outcome = RunProgram(folder, run);
  if (status) *status = outcome.status;
  return outcome.output;
}

namespace {
// Every setting a command may change, as the program starts.
struct Settings {
  int verbosity_level, ansi, default_draw_score, check_extensions, quiescence_checks;
  int recapture_extensions, show_book, resign, resign_count, draw_count;
  int tc_moves, tc_time, tc_moves_remaining, tc_time_remaining, tc_secondary_moves;
  int tc_secondary_time, tc_increment, tc_sudden_death, tc_simple_average_time, time_type;
  int tc_time_remaining_opponent, noise_level, null_depth, search_depth, search_time_limit;
  int show_extensions, trace_level, kibitz, whisper, ics, force, do_ponder, over;
  int book_random, book_absolute_lower_bound;
  char audible_alarm;
  Move search_move, ponder_move;
  long long tc_time_remaining_ms, tc_increment_ms, tc_simple_average_ms, search_time_limit_ms;
};

Settings Save() {
  // The values are matched to the members by order alone. Most are ints, so two swapped lines
  // would still compile and then restore the wrong settings.
  return {verbosity_level,
          ansi,
          default_draw_score,
          check_extensions,
          quiescence_checks,
          recapture_extensions,
          show_book,
          resign,
          resign_count,
          draw_count,
          tc_moves,
          tc_time,
          tc_moves_remaining,
          tc_time_remaining,
          tc_secondary_moves,
          tc_secondary_time,
          tc_increment,
          tc_sudden_death,
          tc_simple_average_time,
          time_type,
          tc_time_remaining_opponent,
          noise_level,
          null_depth,
          search_depth,
          search_time_limit,
          show_extensions,
          trace_level,
          kibitz,
          whisper,
          ics,
          force,
          do_ponder,
          over,
          book_random,
          book_absolute_lower_bound,
          audible_alarm,
          search_move,
          ponder_move,
          tc_time_remaining_ms,
          tc_increment_ms,
          tc_simple_average_ms,
          search_time_limit_ms};
}

void Restore(const Settings& s) {
  verbosity_level = s.verbosity_level;
  ansi = s.ansi;
  default_draw_score = s.default_draw_score;
  check_extensions = s.check_extensions;
  quiescence_checks = s.quiescence_checks;
  recapture_extensions = s.recapture_extensions;
  show_book = s.show_book;
  resign = s.resign;
  resign_count = s.resign_count;
  draw_count = s.draw_count;
  tc_moves = s.tc_moves;
  tc_time = s.tc_time;
  tc_moves_remaining = s.tc_moves_remaining;
  tc_time_remaining = s.tc_time_remaining;
  tc_secondary_moves = s.tc_secondary_moves;
  tc_secondary_time = s.tc_secondary_time;
  tc_increment = s.tc_increment;
  tc_sudden_death = s.tc_sudden_death;
  tc_simple_average_time = s.tc_simple_average_time;
  time_type = s.time_type;
  tc_time_remaining_opponent = s.tc_time_remaining_opponent;
  noise_level = s.noise_level;
  null_depth = s.null_depth;
  search_depth = s.search_depth;
  search_time_limit = s.search_time_limit;
  search_time_limit_ms = s.search_time_limit_ms;
  tc_time_remaining_ms = s.tc_time_remaining_ms;
  tc_increment_ms = s.tc_increment_ms;
  tc_simple_average_ms = s.tc_simple_average_ms;
  show_extensions = s.show_extensions;
  trace_level = s.trace_level;
  kibitz = s.kibitz;
  whisper = s.whisper;
  ics = s.ics;
  force = s.force;
  do_ponder = s.do_ponder;
  over = s.over;
  book_random = s.book_random;
  book_absolute_lower_bound = s.book_absolute_lower_bound;
  audible_alarm = s.audible_alarm;
  search_move = s.search_move;
  ponder_move = s.ponder_move;
}

Settings saved;
}  // namespace

void DriverTest::SetUp() {
  // Comes first, before anything below changes a global.
  saved = Save();
  log_file = nullptr;
  // The game is recorded in a temporary file, which disappears when it is closed, so no game file
  // is left behind.
  history_file = std::tmpfile();
  ForgetGameStart();
  input_stream = stdin;
  thinking = pondering = 0;
  InitializeChessBoard(&position[0]);
  wtm = 1;
  move_number = 1;
}

void DriverTest::TearDown() {
  if (history_file) std::fclose(history_file);
  history_file = nullptr;
  if (log_file) std::fclose(log_file);
  log_file = nullptr;
  // Points the input back at the keyboard without closing the other stream, which this fixture
  // does not own.
  if (input_stream != stdin) input_stream = stdin;
  thinking = pondering = 0;
  Restore(saved);
  ForgetGameStart();
  InitializeChessBoard(&position[0]);
  wtm = 1;
  move_number = 1;
}

void DriverTest::Play(std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    Move move = InputMove(text, 0, wtm, 1);
    ASSERT_NE(move, 0u) << text;
    // Slot and text are taken before the move is made, while the board and the side to move still
    // fit it. From the start, e4 goes to slot 0 and e5 to slot 1; after e5 White is to move and
    // the number becomes 2.
    WriteGameMove(GameLength(), OutputMove(&move, 0, wtm), 1);
    MakeMoveRoot(move, wtm);
    wtm = !wtm;
    if (wtm) move_number++;
  }
}

std::string DriverTest::GameFileText() { return history_file ? StreamTextOf(history_file) : ""; }

// Reads the stream from its start and then returns to the old position, so that the program's next
// write lands where it would have without this call.
std::string StreamTextOf(FILE* stream) {
  std::fflush(stream);
  long here = std::ftell(stream);
  std::rewind(stream);
  std::string text;
  int c;
  while ((c = std::getc(stream)) != EOF) text += static_cast<char>(c);
  std::fseek(stream, here, SEEK_SET);
  return text;
}

// Captures what Option() prints; its return value goes to `result` unless that is null.
std::string RunOption(const char* text, int* result) {
  int r = 0;
  std::string out = Output([&] { r = Option(text); });
  if (result) *result = r;
  return out;
}

std::string FileText(const std::string& name) {
  std::ifstream in(name);
  // A marker, so that a missing file and an empty one compare differently.
  if (!in) return "<missing>";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& name) {
  struct stat status;
  return stat(name.c_str(), &status) == 0;
}

namespace {
// The EPD commands are recognised by every Option() call, so their tables
// must be filled as at start-up.
class EpdEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { EGInit(); }
};
// Registered during static initialization, before the tests run. GoogleTest owns the object and
// deletes it; the variable is there so that the call can stand at namespace scope.
const auto* const epd_environment = ::testing::AddGlobalTestEnvironment(new EpdEnvironment);
}  // namespace

namespace {
// Standard input is a file of empty lines: a command that looks for an
// argument on the keyboard finds the end of a line instead of waiting.
class QuietKeyboard : public ::testing::Environment {
 public:
  void SetUp() override {
    // Standard input is replaced first and the input code restarted after, the same order as in
    // StdinPipe.
    UseQuietKeyboard();
    InputRestart();
  }
};
const auto* const keyboard = ::testing::AddGlobalTestEnvironment(new QuietKeyboard);
}  // namespace
