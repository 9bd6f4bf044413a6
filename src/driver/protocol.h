// The front-end protocols, xboard and UCI: switching to one, their input
// lines, the game as the front end sees it, clocks, searches and reports.
#ifndef PELLIK_DRIVER_PROTOCOL_H
#define PELLIK_DRIVER_PROTOCOL_H

#include "board/board.h"

struct FenPosition;
struct OptionValues;

// Front-end protocols: xboard and UCI
// The program speaks the console language until a front end's first word
// ("xboard" or "uci") switches it to that front end's protocol for the rest
// of the run.  In a protocol the console's prompts, diagrams, colouring and
// search reports stay off standard output (Print still writes the log), and
// every line the program reads goes to the protocol's own interpreter.
enum ProtocolMode : int { protocol_console = 0, protocol_xboard = 1, protocol_uci = 2 };
extern int protocol_mode;

// The start of both protocols: the console's output habits switched off,
// the front end's interrupt signals ignored, the program's own search
// settings put aside for the protocol's.
void ProtocolBegin(int mode);
// A new game from the initial position: the tables and the search's memory
// of the last game cleared, and (when the last game has moves) a fresh pair
// of log and game files.
void ProtocolNewGame();
// The game from here on is another game: the files of the last one (when
// it has moves) are kept as they are, and the next move or search opens a
// fresh pair.  For a front end that begins a game without saying so.
void ProtocolNewRecord();
// The Log option: files from the next game on, or from this one when no
// move has been played in it yet.
void ProtocolLogOption(int on);
// One line to the front end: standard output (flushed at once) and the log.
void ProtocolSend(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Input lines.  Lines that arrive while a search runs and cannot be obeyed
// at once wait in a queue; the next line is the oldest queued one, else one
// from standard input.  -1 at the end of input.
inline constexpr int PROTOCOL_LINE_SIZE = 32768;
int ProtocolReadLine(char* line, int size);
// Writes the line read last into the log: the log of a game that the line
// began opens only as the line is obeyed.
void ProtocolLogLastLine();
void ProtocolQueue(const char* line);
void ProtocolQueueFront(const char* line);
int ProtocolQueued();
// The first word of a line into word (at most size - 1 characters); returns
// the rest of the line after the blanks that follow the word.
const char* ProtocolSplit(const char* line, char* word, int size);
// Option()'s hook while a protocol is active: the word begins a line typed
// during a search; the rest of the line is read and the protocol decides.
int ProtocolCommand(const char* word);
// Ends the program as "quit" does, also from inside a search.
[[noreturn]] void ProtocolQuit();
// Signals.  At the start of a protocol SIGINT and SIGTERM are ignored;
// ProtocolEndOnSignal makes one of them end the program: UCI does so for
// both, xboard for each the front end does not let the program ignore
// ("rejected sigint", "rejected sigterm").  The program then ends as "quit"
// ends it, the game file and the log complete: at once while it waits for
// input, else once the search under way has stopped (ProtocolCheckSignal,
// where the loops begin their next step).
void ProtocolEndOnSignal(int number);
void ProtocolCheckSignal();
// 1 while the program waits for a line from the front end.
int ProtocolWaiting();

// The game as the front end sees it: a start position and the moves played
// since.  Taking moves back replays the game from its start.
inline constexpr int PROTOCOL_GAME_SIZE = 4096;
void GameReset();                       // the initial position, no moves
void GameFrom(const FenPosition& fen);  // a set-up position, no moves
void GamePlay(Move move);               // plays a legal move of the side to move
int GameTakeBack(int half_moves);       // 1 when the game had that many moves
int GameMovesPlayed();
// Saves and restores everything the game position consists of, so that a
// command can be tried and undone when it turns out to be bad.
void GameSave();
void GameRestore();
// The legal moves of the side to move in the game position; their number.
int GameLegalMoves(Move* list);
// The legal move that text names (coordinates such as "e2e4", "e7e8q", or
// algebraic notation), 0 when none.  Safe during a search.
Move ProtocolParseMove(const char* text);
// Coordinates in lower case, "e7e8q"; "0000" for no move.
const char* ProtocolMoveText(Move move);
// How the game stands for the side to move.
enum GameEnd : int {
  game_on,
  game_checkmate,
  game_stalemate,
  game_repetition,
  game_fifty_moves,
  game_material
};
int GameOutcome();

// Clocks from the front end mapped onto the program's time control.  Times in
// milliseconds; moves_to_go 0 for the rest of the game.  The budget keeps
// `overhead` plus a twentieth of the clock in reserve, and in a session of
// moves in a time a twelfth of the session's base as well (`session_base`:
// the clock the session began with, 0 when not known).  The increment, less
// what the front end takes of each move, is spent on every move; only a
// share of a few milliseconds gets a short fixed-depth search.
void ProtocolClock(long remaining, long increment, int moves_to_go, long overhead, long session_base);
// The milliseconds ProtocolClock plans to spend on the moves to go (on the
// rest of the game when moves_to_go is 0), the reserve kept back: in a
// session of moves in a time also the front end's delay on each move to go.
long ProtocolUsable(long remaining, int moves_to_go, long overhead, long session_base);
// After the program's move: the clock it was given, the milliseconds its
// search took and what the clock gains with the move (the increment).  The
// clock the front end reports next (ProtocolClockReported), against this,
// shows the front end's delay, of which ProtocolMoveDelay keeps the average.
void ProtocolClockSpent(long clock, long spent, long added);
void ProtocolClockReported(long clock);
long ProtocolMoveDelay();
// A fixed time for this move, a hard limit; `overhead` and the delay learnt
// from the front end's clocks, but never more than a twentieth of the time,
// are kept back for the front end.
void ProtocolMoveTime(long time, long overhead);
// The control of a clock of moves in a time, counted on the program's own
// moves: front ends count the moves the engine played, not the opening
// moves a match runner made for it in force mode, nor a loaded game's.
// Where the clock reported shows that a control came earlier, or not where
// the count expected it, the count follows the clock.  ControlBegin starts a
// game or a control of `moves` moves in `base` ms (moves 0: none);
// ControlMovePlayed counts a move of the program, made on `clock` in
// `spent` ms, and returns what the clock gains with it (the increment, and
// the next control's time when the count reaches the control);
// ControlClockReported reads the clock the front end reports next.
void ControlBegin(int moves, long base);
int ControlMovesToGo();  // 0 for the rest of the game
long ControlMovePlayed(long clock, long spent, long increment);
void ControlClockReported(long clock);
// The fixed depth used when the clock is all but gone.
inline constexpr int PANIC_DEPTH = 3;

// One report of a search: its depth, value and line.
struct SearchReport {
  int depth;
  int selective_depth;
  int value;  // the side to move's view, thousandths of a pawn
  long long nodes;
  long elapsed;  // milliseconds
  int length;
  Move line[MAX_PLY];
  int from_book;
  int multipv = 0;  // the line's rank in a search for several lines, 0 in one for one
};
// Searches the game position under the time control ProtocolClock or
// ProtocolMoveTime set, thinking while it runs.
void ProtocolSearch(SearchReport& report);
// Limits of a search that deepens one iteration at a time.
struct DeepenLimits {
  int max_depth = 0;        // 0: as deep as the search goes
  long long max_nodes = 0;  // 0: no limit; held where the clock is checked
  int mate_moves = 0;       // >0: ends once a mate in this many moves is found
  int allow_book = 0;
  long soft_time = 0;           // ms; 0: none; no iteration starts after half of it
  const Move* moves = nullptr;  // the root moves to consider, all when none
  int move_count = 0;
  void (*each)(const SearchReport& report) = nullptr;  // after every iteration
  int own_move = 0;                                    // 1: the program's own move ("?" plays at once)
  int lines = 1;  // the best lines wanted, each reported (with no list of moves)
};
// Searches the game position one iteration at a time, each a search of its
// own to a fixed depth, and reports every iteration.  No clock stops an
// iteration: for analysis, fixed depths and node counts.  Ends at the
// limits, or when an abort stops the search (the report then holds the best
// line known).
void ProtocolDeepen(SearchReport& report, const DeepenLimits& limits);
// The nodes of the search under way, all its iterations: a search that
// deepens runs one Iterate an iteration, each counting from 0.
long long ProtocolSearchNodes();
// The report of the search that just ended on the game position: its line
// is checked move by move; when not even its first move is legal the first
// legal move stands in.
void ProtocolCollect(SearchReport& report, int value, long elapsed, long long nodes);
// The line of a report as text: coordinates, or algebraic notation.
void ProtocolLineText(const SearchReport& report, int algebraic, char* text, int size);
// A line the search reports while it runs (search_report), from its root
// position[1] with root_wtm to move, as text: coordinates, or algebraic
// notation.  It ends before the first move that is not legal where it stands.
struct Variation;
void ProtocolLiveLineText(const Variation& line, int algebraic, char* text, int size);
// Milliseconds on a steady clock.
long ProtocolClockNow();

// The two front ends.  Each runs until "quit" or the end of input.
int OptionXboard(OptionValues& values);
int OptionUci(OptionValues& values);
[[noreturn]] void XboardLoop();
[[noreturn]] void UciLoop();
// Lines that arrive while a search runs (through ProtocolCommand).
void XboardDuringSearch(const char* line);
void UciDuringSearch(const char* line);

#endif  // PELLIK_DRIVER_PROTOCOL_H
