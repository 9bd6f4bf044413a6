// Start-up.
#include <cstring>

#include "board/board.h"
#include "driver/driver.h"

void Initialize(int /*continuing*/) {
  InitializeBoardTables();
  InitializeChessBoard(&position[0]);
}

int PellikMain(int argc, char** argv) {
  input_stream = stdin;
  int continuing = argc > 1 && std::strcmp(argv[1], "c") == 0;
  Initialize(continuing);
  Print(ics ? 1 : 0, "\nPellik v%s\n\n", version);
  return 0;
}
