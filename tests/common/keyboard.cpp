#include "common/keyboard.h"

#include <unistd.h>

#include <cstdio>

// The file is long enough never to run out, because the program's reader
// remembers the end of its input for good.
void UseQuietKeyboard() {
  FILE* keys = std::tmpfile();
  if (!keys) return;
  for (int i = 0; i < 65536; i++) std::fputc('\n', keys);
  std::fflush(keys);
  std::rewind(keys);
  dup2(fileno(keys), 0);
  std::fclose(keys);
}

void UseSilentKeyboard() {
  int ends[2];
  if (pipe(ends) != 0) return;
  dup2(ends[0], 0);
  close(ends[0]);
  // The writing end stays open for the life of the test program.
}
