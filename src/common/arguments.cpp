// Arguments of commands.  A command at the end of its line has no argument:
// the word on the next line is the next command or move, never this
// command's value.
#include "common/arguments.h"

#include <cstdio>

#include "common/input.h"

int ReadLineArgument(char* buffer, int size) {
  if (size > 0) buffer[0] = 0;
  int c = ReadInputChar();
  while (c == ' ' || c == '\t' || c == '\r') c = ReadInputChar();
  // The character that ends the search is given back: a line end for the
  // reader of the next command, or the first character of the argument.
  UnreadChar(input_stream, c);
  if (c == '\n' || c == EOF) return -1;
  return ReadInputToken(buffer, size);
}

int WholeNumber(const char* text, int* value) {
  constexpr long long limit = 2000000000LL;
  const char* p = text;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  if (*p < '0' || *p > '9') return 0;
  long long number = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (number <= limit) number = number * 10 + (*p - '0');
  if (*p) return 0;
  if (number > limit) number = limit;
  *value = static_cast<int>(negative ? -number : number);
  return 1;
}
