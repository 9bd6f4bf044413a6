// Start-up: the program's version, Initialize, and the entry from main().
#ifndef PELLIK_DRIVER_START_H
#define PELLIK_DRIVER_START_H

inline constexpr const char* version = "8.22";

void Initialize(int continuing);
int PellikMain(int argc, char** argv);
// The command line's options ("--help", "--version"; any other argument that
// begins with "-" is refused), before start-up: the exit status when the
// program is to end at once (0 after the usage text or the version, 2 for an
// unknown option), -1 when it goes on.
int CommandLineOptions(int argc, char** argv);
// 1 while the command-line arguments run as commands: a protocol chosen
// there waits for its front end's own greeting before it answers.
extern int reading_arguments;
// The transposition, pawn and king tables at their start-up sizes.
void AllocateHashTables();

#endif  // PELLIK_DRIVER_START_H
