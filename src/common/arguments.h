// Arguments of commands: the value typed after a command word on the same
// line, and whole numbers read strictly.  Defined in common/arguments.cpp.
#ifndef PELLIK_COMMON_ARGUMENTS_H
#define PELLIK_COMMON_ARGUMENTS_H

// Reads the next token of input_stream into buffer (at most size - 1
// characters) only when it stands on the current line: blanks are skipped,
// and at a line end or the end of input nothing is read (the line end stays
// for the next reader) and buffer is emptied.  Returns the length, or -1 when
// the line held no argument.
int ReadLineArgument(char* buffer, int size);
// 1 when text is a whole decimal number (an optional sign and digits, nothing
// else), with its value in *value, held within +-2000000000; 0 otherwise,
// *value unchanged.
int WholeNumber(const char* text, int* value);

#endif  // PELLIK_COMMON_ARGUMENTS_H
