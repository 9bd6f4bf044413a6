// Pellik: the program.  Everything it does lives in the core library.

#include "driver/start.h"

int main(int argc, char** argv) { return PellikMain(argc, argv); }
