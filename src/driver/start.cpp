// Start-up: every table, the initial position, the EPD toolkit, the books,
// the log and game files (or the files of the game being continued), the
// hash tables; then the command-line arguments, each a command; then the
// banner and the game.
#include "driver/start.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "common/wholefile.h"
#include "driver/command.h"
#include "driver/loop.h"
#include "driver/records.h"
#include "epd/epdglue.h"

// A front end's protocol named on the command line ("pellik uci"): its
// games have files only when its option asks for them, so none are opened
// at start-up.
static bool front_end_named = false;

static bool FrontEndWord(const char* argument) {
  std::size_t length = std::strcspn(argument, "=/");
  return (length == 6 && std::strncmp(argument, "xboard", 6) == 0) ||
         (length == 3 && std::strncmp(argument, "uci", 3) == 0);
}

// Steps 6 to 8: the files of a new game, or of the last game when it is to
// be continued.
static void StartLogFiles(int continuing) {
  if (front_end_named) return;
  // Step 6: the first number whose log does not exist yet.
  int id = 1;
  while (id <= max_log_id && LogNumberInUse(id)) id++;
  // Step 8: the last game is the one before that number.
  if (continuing) {
    if (id > 1 && ReopenLogFiles(id - 1) && GameRecordEmpty()) {
      // Not one move reached the file (the disk was full, or the game
      // never began): there is no game to go on with.
      CloseLogFiles();
    } else if (id > 1 && history_file) {
      // The game file is read while its moves are written back into it.
      ReplayGameFile(log_id);
      return;
    }
    printf("\nsorry.  nothing to continue.\n");
    id = 1;
  }
  // Step 7: a fresh pair of files, never over an existing one.
  id = FirstFreeLogNumber(id);
  if (id)
    OpenLogFiles(id);
  else
    RunWithoutLogFiles();
}

void Initialize(int continuing) {
  // Steps 1 and 2: bit scans, masks, random keys, attack tables, pawn and
  // piece masks.
  InitializeBoardTables();
  // Step 3: the initial position and the game phase.
  InitializeChessBoard(&position[0]);
  // Step 4: the EPD command tables.
  EGInit();
  // Step 5: the books, from the working folder, the folder named by
  // PELLIK_BOOKS or the installed data folder; without them the program
  // simply plays on.
  // Standard output of a program started for a front end is the
  // protocol's: the front end's error log hears of a missing book.
  FILE* notices = front_end_named ? stderr : stdout;
  book_file = BookOpen("book.bin");
  if (!book_file) fprintf(notices, "unable to open book file [book.bin].\n");
  books_file = BookOpen("books.bin");
  if (!books_file) fprintf(notices, "unable to open book file [books.bin].\n");
  // Steps 6 to 8: the log and game files, which no command may write over.
  WholeFileProtect(&log_file);
  WholeFileProtect(&history_file);
  StartLogFiles(continuing);
  // Steps 9 and 10: the hash tables at their start-up sizes.
  AllocateHashTables();
}

int PellikMain(int argc, char** argv) {
  // The options of the command line act before anything is opened.
  const int status = CommandLineOptions(argc, argv);
  if (status >= 0) return status;
  input_stream = stdin;
  int continuing = argc > 1 && std::strcmp(argv[1], "c") == 0;
  for (int i = 1; i < argc; i++) front_end_named = front_end_named || FrontEndWord(argv[i]);
  Initialize(continuing);
  reading_arguments = 1;
  for (int i = 1; i < argc; i++)
    if (std::strcmp(argv[i], "c") != 0) Option(argv[i]);
  reading_arguments = 0;
  Print(ics ? 1 : 0, "\nPellik v%s\n\n", version);
  PlayGame();
  return 0;
}
