// Reading lines from the command input.
#include "driver/driver.h"

// Reads one line to its end, discarding characters beyond size - 1 so they cannot start the next.
int ReadInputLine(char* buffer, int size) {
  int length = 0;
  int c;
  while ((c = getc(input_stream)) != EOF && c != '\n') {
    if (c == '\r') continue;
    if (length < size - 1) buffer[length++] = static_cast<char>(c);
  }
  buffer[length] = 0;
  // An empty line gives 0; a last line lacking its newline still returns its length.
  if (c == EOF && length == 0) return -1;
  return length;
}
