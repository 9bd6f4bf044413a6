// Command input.  Every reader of commands, arguments and moves goes through
// these routines, never through stdio on stdin: standard input is buffered
// here so that InputPending() can tell a poller exactly what is waiting.
// Command files (streams other than stdin) are read through stdio as usual.
// Defined in common/input.cpp.
#ifndef PELLIK_COMMON_INPUT_H
#define PELLIK_COMMON_INPUT_H

#include <cstdio>

inline constexpr int INPUT_SIZE = 512;
inline constexpr int TOKEN_SIZE = 80;  // a command word or argument: 79 characters

// The word (or line) being interpreted.
extern char input[INPUT_SIZE];
// Where commands come from: stdin, or a command file being read.
extern FILE* input_stream;

// The next character of the stream, EOF at its end.  A file (any stream but
// stdin) ends at a byte that is not text, with a word about it.
int ReadChar(FILE* stream);
// Gives back the character just read (one character only).
void UnreadChar(FILE* stream, int c);
// Opens a file of commands, moves or games for reading: nullptr when it
// cannot be opened, and for a folder or a device, which are refused with a
// word about it (errno is then EISDIR or ENODEV, so that the caller says
// nothing more).  A device may never end (/dev/zero); a pipe and the null
// device are taken.
FILE* OpenTextFile(const char* name);
// The next byte of the stream as it is, binary bytes included (ReadChar on
// standard input): the book builder reads game collections, where a stray
// byte is a blank or an illegal move, never the end.
int ReadByte(FILE* stream);
// Skips white space and reads one blank-delimited token into buffer (at most
// size - 1 characters; the rest of a longer token is dropped).  The character
// after the token stays unread.  Returns the length, or -1 at end of input.
int ReadToken(FILE* stream, char* buffer, int size);
// Reads the rest of the current line into buffer (at most size - 1 characters;
// the rest of a longer line is dropped), without the line end; carriage
// returns are dropped.  Returns the length, or -1 at end of input.
int ReadLine(FILE* stream, char* buffer, int size);
// The blank test: consumes one character and answers 1 when it was a blank and
// an argument follows on the same line, 0 at a line end (which is consumed)
// or at end of input.  Blanks that only trail a line count as its end.
int BlankTest(FILE* stream);
// The same four on input_stream.
int ReadInputChar();
int ReadInputToken(char* buffer, int size);
int ReadInputLine(char* buffer, int size);
int InputBlankTest();
// Characters waiting on standard input, ours and the system's, never blocking.
// White space left before the next token is dropped first, so a nonzero
// answer means a token can be read.
int InputPending();
// 1 once standard input has ended and everything read from it is used up.
// InputPending() notices the end and answers 0 from then on; the search's
// input poll then stops a search that only input could end.
int InputAtEnd();
// 1 once anything at all has come from standard input.  A program whose
// input was empty from the start (run with no input, its work given on the
// command line) is told apart by this from one whose typed input has ended.
int InputTyped();
// Forgets everything read from standard input, after descriptor 0 has been
// replaced by another file.
void InputRestart();

// A line typed while the program thinks on its own time that cannot run
// before the search is over is put aside here (a line end is added).  While
// the program thinks, the lines put aside are invisible to the readers and
// to InputPending(); afterwards they are read before anything typed after
// them.  Returns 0 when there is no room left (the line is then lost).
int HoldLine(const char* line);
// 1 when lines are put aside.
int HeldLinesWaiting();
// Removes every line put aside for which drop(line) answers nonzero (the
// line without its line end); the others keep their order.
void DropHeldLines(int (*drop)(const char* line));
// Copies the next token waiting on standard input into buffer without
// reading it: its length, or 0 when no complete token waits.  Call after
// InputPending() has answered nonzero.
int PeekToken(char* buffer, int size);

#endif  // PELLIK_COMMON_INPUT_H
