// Output to the screen and the log, the formatting of times and scores, and
// the clock.  Defined in common/output.cpp.
#ifndef PELLIK_COMMON_OUTPUT_H
#define PELLIK_COMMON_OUTPUT_H

#include <cstdio>

// Messages above this level stay off the screen; the log gets them all.
extern int verbosity_level;
// The log of this game (log.NNN), nullptr when there is none.
extern FILE* log_file;
// The most bytes the log takes for one game (0: no limit).  Past it one line
// says so and the log is closed: nothing more is logged for that game, and
// the next game's log starts afresh.
extern long long log_limit;
inline constexpr long long DEFAULT_LOG_LIMIT = 4LL << 20;
// Marks where the log of this game begins: called whenever log_file is
// opened (a log continued after what it holds counts from its end).
void LogStart();
// After writes to the log: past the limit, the closing line, and the log
// is closed.
void LogCheck();
// 1 when the screen understands ANSI colour sequences.
extern int ansi;

// Levelled output: the screen sees what the verbosity allows, the log sees
// everything.
void Print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Tenths of a second: kind 0 is processor time (user plus system), kind 1 the
// wall clock.  Never blocks.
unsigned int GetTime(int kind);
// The same clocks in milliseconds, for the time control: GetTime(kind) is
// always this reading divided by 100.
long long GetTimeMilliseconds(int kind);
// The same two clocks in microseconds, for measuring rather than for the
// time control: kind 0 processor time, kind 1 a steady wall clock (never
// set back); 0 for any other kind.
long long GetTimeMicroseconds(int kind);
// A time in tenths of a second, and a score in thousandths of a pawn (or a
// mate), as text in a buffer of the routine's own.
const char* DisplayTime(unsigned int time);
const char* DisplayEvaluation(int value);
// 1 when standard output is a terminal.  The progress lines that overwrite
// themselves (they end in a carriage return) are written only there: in a
// pipe or a file they would pile up as noise.
int OutputIsTerminal();
// Reverse video and back to normal, when the screen takes ANSI sequences.
const char* Reverse();
const char* Normal();

#endif  // PELLIK_COMMON_OUTPUT_H
