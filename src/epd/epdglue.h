// The EPD command bridge: the "epd..." commands, which connect the EPD
// toolkit to the engine.  The command interpreter recognises them before its
// own commands, gathers their parameters and hands over the whole line.
#ifndef PELLIK_EPD_EPDGLUE_H
#define PELLIK_EPD_EPDGLUE_H

#include <cstdint>
#include <cstdio>
#include <string>

inline constexpr int eg_command_count = 10;

// Tables filled by EGInit: command names, one-line descriptions, and the
// number of tokens each command line has (the command word included).
extern const char* egcommstrv[eg_command_count];
extern const char* eghelpstrv[eg_command_count];
extern int egparmcountv[eg_command_count];

// Starts the toolkit and fills the tables; once, at start-up.
void EGInit();
// Releases the toolkit's memory; at the end of the program.
void EGTerm();
// 1 when the first word of text names an EPD command, else 0.
int EGCommandCheck(const char* text);
// The token count of the named command (its word included), 0 if unknown.
int EGCommandParmCount(const char* name);
// Runs one command line ("name param ..."); 1 on success, 0 on failure.
int EGCommand(const char* line);

// The two files of a command that reads one and writes the other, with its
// own messages ("Can't open %s for reading"): the output is written whole or
// not at all.  EGCloseFiles installs it when ok is set and nothing failed,
// else leaves file2 as it was; it returns the command's result.
bool EGOpenFiles(const std::string& file1, const std::string& file2, std::FILE*& in, std::FILE*& out);
int EGCloseFiles(const std::string& file2, std::FILE* in, std::FILE* out, int ok);

// A "pv" operation spelling the engine moves path[1..length] in SAN, played
// through from the toolkit's current position (which is restored).  Fatal
// when a move is not legal there.
struct EopRecord;
EopRecord* EGVariation(const std::uint32_t* path, int length);

// The "ce" of an engine score (thousandths of a pawn, mates near +-65536):
// centipawns, or 32768 - 2n for a mate in n and its negative counterpart.
long EGEvaluationToCE(int value);

#endif  // PELLIK_EPD_EPDGLUE_H
