// The command line's own options.  Every argument of the program is a
// command, run as if typed before the first prompt; only an argument that
// begins with "-" is an option of the command line (no command begins so):
// "-h"/"--help" prints how to start the program, "-v"/"--version" its
// version, and any other is refused.  Options act before start-up, so they
// open no book and write no log or game file.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "driver/start.h"

namespace {

// The lines of the usage text before and after the line that names the
// installed data folder, which the program works out as it runs.
constexpr const char* usage_head[] = {
    "usage: pellik [c] [command]...",
    "       pellik -h|--help",
    "       pellik -v|--version",
    "",
    "Pellik plays chess at the text console, and through the xboard and UCI",
    "protocols for graphical front ends.  Every argument is a command, run as",
    "if typed before the first prompt; a command's value rides in the same",
    "word after \"=\" (sd=6, st=10, time=40/5).  A first argument \"c\"",
    "continues the last game played in the working folder.",
    "",
    "modes:",
    "  pellik                 a game at the console: type a move (e4, Nf3,",
    "                         O-O, e2e4) at the prompt \"White(1): \" and",
    "                         Pellik answers with its own",
    "  pellik xboard          the xboard (winboard) protocol",
    "  pellik uci             the UCI protocol",
    "  pellik ics             chess server mode: moves in coordinate notation",
    "",
    "first commands:",
    "  help [command]         the list of commands, or the text of one",
    "  go                     Pellik moves for the side to move",
    "  new                    a new game",
    "  time 60/30             the time control: 60 moves in 30 minutes",
    "  level 40 5 0           40 moves in 5 minutes, no increment",
    "  sd n, st n             a fixed search depth, fixed seconds a move",
    "  setboard <position>    set up a position (help setboard)",
    "  display                show the board",
    "  history                the moves of the game",
    "  pgn <file>             add the game to a file as PGN",
    "  analyze                search while you step through a game",
    "  quit                   leave the program",
    "",
    "files:",
    "  log.NNN, game.NNN      the log and the moves of every game, in the",
    "                         working folder (\"pellik c\" continues the last)",
    "  book.bin, books.bin    the opening books, each looked for in the",
    "                         working folder, then in $PELLIK_BOOKS, then in",
};
constexpr const char* usage_tail[] = {
    "",
    "environment:",
    "  PELLIK_BOOKS           a folder holding book.bin, books.bin or both",
    "",
    "options:",
    "  -h, --help             this text",
    "  -v, --version          the version",
    "",
    "The manual page pellik(6) tells more.",
};

void ShowUsage() {
  for (const char* line : usage_head) puts(line);
  printf("                         %s\n", BookInstalledFolder());
  for (const char* line : usage_tail) puts(line);
}

}  // namespace

int CommandLineOptions(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    const char* word = argv[i];
    if (word[0] != '-' || word[1] == 0) continue;
    if (!std::strcmp(word, "-h") || !std::strcmp(word, "--help")) {
      ShowUsage();
      return 0;
    }
    if (!std::strcmp(word, "-v") || !std::strcmp(word, "--version")) {
      printf("Pellik %s\n", version);
      return 0;
    }
    fprintf(stderr, "pellik: unknown option %s (pellik --help lists the options)\n", word);
    return 2;
  }
  return -1;
}
