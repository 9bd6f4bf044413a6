// A keyboard that never waits: standard input becomes a long file of empty
// lines, so a command that looks for an argument or a key on the keyboard
// finds the end of a line instead of blocking the test.
#ifndef PELLIK_TESTS_COMMON_KEYBOARD_H
#define PELLIK_TESTS_COMMON_KEYBOARD_H

void UseQuietKeyboard();

// A keyboard nobody types on: standard input becomes a pipe that stays open
// and empty, so a search finds no input waiting and never sees the end of
// the input (which ends the program's own search at once).
void UseSilentKeyboard();

#endif  // PELLIK_TESTS_COMMON_KEYBOARD_H
