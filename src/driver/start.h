// Start-up: the program's version, Initialize, and the entry from main().
#ifndef PELLIK_DRIVER_START_H
#define PELLIK_DRIVER_START_H

inline constexpr const char* version = "8.22";

void Initialize(int continuing);
int PellikMain(int argc, char** argv);
// 1 while the command-line arguments run as commands: a protocol chosen
// there waits for its front end's own greeting before it answers.
extern int reading_arguments;
// The transposition, pawn and king tables at their start-up sizes.
void AllocateHashTables();

#endif  // PELLIK_DRIVER_START_H
