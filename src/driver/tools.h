// The console's tool commands: help, the board editor, test suites, analysis
// and annotation, and status reports.
#ifndef PELLIK_DRIVER_TOOLS_H
#define PELLIK_DRIVER_TOOLS_H

// "help": the summary, or with a topic on the same line the topic's text.
// Returns 1.
int Help();
void HelpSummary();
void HelpTopic(const char* topic);
// "edit": reads editor words from input_stream up to "end" or "." (or the end
// of the input) and rebuilds position[0] from them.
void Edit();
// "test": runs the suite on input_stream up to "end" (or the end of the
// input), prints the summary and leaves input_stream on standard input.
void Test();
// "analyze": the analysis loop; 1 when it ends, 2 while a search runs.
int Analyze();
// "annotate": reads its colours and optional range as Option's arguments
// (the values cut out of the command word first), then annotates the game.
// 1 when done, 2 while a search runs.
int Annotate(char*& equals_value, char*& slash_value);
// The annotation itself: replays the recorded game from the start and
// searches before every move of the colours named ('w', 'b') from move
// `from_move` through move `to_move`.
void AnnotateGame(const char* colours, int from_move, int to_move);
// "info", "clock", and "display" without an argument.
void ShowInfo();
void ShowClock();
void ShowBoard();

#endif  // PELLIK_DRIVER_TOOLS_H
