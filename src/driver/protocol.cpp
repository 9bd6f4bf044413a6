// What the two front-end protocols share, and where they begin and end: the
// switch from the console's habits to a front end's, the one way lines go to
// the front end, and "quit".  The lines from the front end are read in
// protocolinput.cpp, the game is kept in protocolgame.cpp, the clocks in
// protocolclock.cpp and the searches run in protocolsearch.cpp.
#include "driver/protocol.h"

#include <signal.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/records.h"
#include "search/search.h"

// What the opening of the log and game files has to say reaches the front
// end once a run for each kind, in the protocol's words: a UCI
// "info string", an xboard comment.  The program plays on without the files.
static void ProtocolNotice(RecordNotice kind, const char* text) {
  static bool said[notice_numbers_used + 1];
  if (kind < 0 || kind > notice_numbers_used || said[kind]) return;
  said[kind] = true;
  ProtocolSend(protocol_mode == protocol_uci ? "info string %s\n" : "# %s\n", text);
}

void ProtocolBegin(int mode) {
  protocol_mode = mode;
  // Nothing but protocol lines may reach the front end: the console's
  // messages still go to the log (Print writes it whatever the level).
  verbosity_level = -1;
  ics = 0;
  ansi = 0;
  audible_alarm = 0;
  kibitz = whisper = 0;
  show_book = show_extensions = 0;
  trace_level = 0;
  force = 0;
  do_ponder = 0;
  // Front ends measure the wall clock.
  time_type = 1;
  search_depth = search_time_limit = 0;
  search_time_limit_ms = -1;
  search_move = 0;
  multipv_lines = 1;
  // A front end shows the value of every search, a forced move's too.
  search_forced_moves = 1;
  if (input_stream != stdin) {
    fclose(input_stream);
    input_stream = stdin;
  }
  // A front end may signal the process group while the program thinks:
  // xboard asks to ignore both signals (the features sigint=0 and
  // sigterm=0) and says when it does not allow that; in UCI both end the
  // program, as a person typing Ctrl-C or a front end giving up expects.
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  if (mode == protocol_uci) {
    ProtocolEndOnSignal(SIGINT);
    ProtocolEndOnSignal(SIGTERM);
  }
  record_notice = ProtocolNotice;
  // No files until a game begins: a front end that only asks the program's
  // name and options leaves none behind.
  SuspendLogFiles();
  // Positions from a front end may be played from any move on; the game
  // file keeps them all.
  GameReset();
}

void ProtocolSend(const char* format, ...) {
  static char text[2 * PROTOCOL_LINE_SIZE];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  fputs(text, stdout);
  fflush(stdout);
  if (log_file) {
    fprintf(log_file, "> %s", text);
    fflush(log_file);
    LogCheck();
  }
}

static void OnEndSignal(int number) {
  end_signal = number;
  abort_search = 1;
  // Waiting for input the program is in no routine a quit could disturb.
  if (ProtocolWaiting()) ProtocolQuit();
}

void ProtocolEndOnSignal(int number) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(number, &action, nullptr);
}

void ProtocolCheckSignal() {
  if (end_signal) ProtocolQuit();
}

[[noreturn]] void ProtocolQuit() {
  // "quit" waits for no search: whatever runs is simply left behind.
  thinking = pondering = puzzling = 0;
  analyze_mode = 0;
  OptionValues values{"quit", nullptr, nullptr};
  OptionEnd(values);
  std::exit(0);
}
