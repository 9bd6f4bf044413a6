// The program driver: game state, settings governed by commands, and the
// display, clock and logging utilities every other part of the program uses.
#ifndef PELLIK_DRIVER_DRIVER_H
#define PELLIK_DRIVER_DRIVER_H

#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"

// ---------------------------------------------------------------------------
// Game state (start-up and the main loop).
inline constexpr const char* version = "8.22";

extern FILE* history_file;
extern int log_id;
extern int force;
extern char audible_alarm;

// Settings changed by commands.
extern char opponents_name[128];

// ---------------------------------------------------------------------------
// Start-up and the main loop.
void Initialize(int continuing);
int PellikMain(int argc, char** argv);

// ---------------------------------------------------------------------------
// Display, clock and logging.
int TtoI(const char* text);

// ---------------------------------------------------------------------------
// Command interpreter.  Option() answers 0 (not a command), 1 (done) or 2
// (refused: a search is running).
int Option(const char* text);
int OptionMatch(const char* command, const char* input);
// Fetches the next argument of a command into value (TOKEN_SIZE characters):
// a value carried after '/' first, then one carried after '=', else the next
// token of input_stream.  A carried value is cut at ';' (the rest goes to rest,
// TOKEN_SIZE characters, and more is set).
void OptionGet(char*& equals_value, char*& slash_value, char* rest, char* value, int& more);
// 1 while a search runs (thinking or pondering): commands that replace what
// the search uses must answer 2.
int Busy();
// Forgets the predicted move and the line it came from.
void PredictionReset();

// The command word as Option() cut it: the values carried after '=' and '/'
// (absent when none, cleared once used).
struct OptionValues {
  const char* word;
  char* equals_value;
  char* slash_value;
};

// Commands of the interpreter; each returns Option()'s result.
int OptionAlarm(OptionValues& values);
int OptionAnsi(OptionValues& values);
int OptionWhite(OptionValues& values);
int OptionBlack(OptionValues& values);
int OptionDraw(OptionValues& values);
int OptionEcho(OptionValues& values);
int OptionEnd(OptionValues& values);
int OptionExit(OptionValues& values);
int OptionExtension(OptionValues& values);
int OptionIcs(OptionValues& values);
int OptionKibitz(OptionValues& values);
int OptionWhisper(OptionValues& values);
int OptionNoise(OptionValues& values);
int OptionNull(OptionValues& values);
int OptionOtime(OptionValues& values);
int OptionPonder(OptionValues& values);
int OptionResign(OptionValues& values);
int OptionSearch(OptionValues& values);
int OptionSetboard(OptionValues& values);
int OptionSd(OptionValues& values);
int OptionShow(OptionValues& values);
int OptionSt(OptionValues& values);
int OptionTest(OptionValues& values);
int OptionTrace(OptionValues& values);
int OptionVerbose(OptionValues& values);
int OptionTime(OptionValues& values);
int OptionLevel(OptionValues& values);
int OptionName(OptionValues& values);
int OptionHash(OptionValues& values);
int OptionHashk(OptionValues& values);
int OptionHashp(OptionValues& values);
// The game record.
int OptionNew(OptionValues& values);
int OptionReset(OptionValues& values);
int OptionRead(OptionValues& values);
int OptionReada(OptionValues& values);
int OptionForce(OptionValues& values);
int OptionHistory(OptionValues& values);
int OptionSavegame(OptionValues& values);
int OptionLog(OptionValues& values);
int OptionInput(OptionValues& values);

// ---------------------------------------------------------------------------
// The main loop: one turn cycle after another; never returns.
void PlayGame();
// After the program's move (already played, wtm still the program's side):
// the second move of pv[0] becomes ponder_move when it is legal for the
// opponent, and the line moves two plies on; otherwise no prediction.
void PredictReply();
// The end of a turn cycle: history counters keep 1/256 of their weight
// (shifted, so negative ones move toward -1) and killer counts restart.
void AgeHistory();
// The transposition, pawn and king tables at their start-up sizes.
void AllocateHashTables();

// ---------------------------------------------------------------------------
// Log and game files.  Numbers run from 1 to max_log_id; a number is used only
// while neither log.NNN nor game.NNN exists, so no file is ever overwritten.
inline constexpr int max_log_id = 299;
void LogFileName(char* name, int size, int id);
void GameFileName(char* name, int size, int id);
int LogNumberInUse(int id);
// The first number from `from` on whose files are both free, 0 if none is.
int FirstFreeLogNumber(int from);
// Creates log.NNN and game.NNN for number id (a file that cannot be created
// is reported; the game is then kept in a scratch file).  1 when the log opened.
int OpenLogFiles(int id);
// Reopens the files of number id for a game being continued: the log to be
// written after what it holds, the game file for update.  0 when either is
// missing.
int ReopenLogFiles(int id);
void CloseLogFiles();
// All numbers are taken: no log, and a scratch game file for this run.
void RunWithoutLogFiles();

// The game file holds half-move k (0 is White's first move) in the ten
// characters at offset 10 k, right-aligned.
// Half-moves played so far: the slot of the half-move about to be played.
int GameLength();
// Writes a move into slot k ("%10s", and with a blank after it when asked).
void WriteGameMove(int half_move, const char* text, int trailing_blank);
// Reads the move of slot k into text (at most size - 1 characters); 0 when
// the file holds none there.
int ReadGameMove(int half_move, char* text, int size);
// Cuts the file after half-move count - 1: the moves beyond are no longer
// part of the game, and must not be replayed when the game is continued.
void TrimGameFile(int half_moves);

// ---------------------------------------------------------------------------
// Help, board editor, test suites, analysis and status reports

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


// ---------------------------------------------------------------------------
// Front-end protocols: xboard and UCI
// The program speaks the console language until a front end's first word
// ("xboard" or "uci") switches it to that front end's protocol for the rest
// of the run.  In a protocol the console's prompts, diagrams, colouring and
// search reports stay off standard output (Print still writes the log), and
// every line the program reads goes to the protocol's own interpreter.
enum ProtocolMode : int { protocol_console = 0, protocol_xboard = 1, protocol_uci = 2 };
extern int protocol_mode;

// Positions in Forsyth-Edwards notation (fen.cpp).
struct FenPosition {
  BoardState record;  // complete: every derived field set
  int wtm;
  int move_number;
};
inline constexpr int FEN_ERROR_SIZE = 96;
// Reads "board side castling en-passant [half-moves [move-number]]".  1 when
// the text is a position the program can play from; otherwise 0 with the
// reason in error, and nothing else changed.
int ParseFen(const char* text, FenPosition& fen, char* error, int error_size);
// Makes a parsed position the game position (position[0], wtm, move_number)
// with a fresh repetition history.
void SetGamePosition(const FenPosition& fen);
// The FEN of a record with the given side to move and move number.
void FormatFen(const BoardState& record, int wtm, int move_number, char* text, int size);

// The start of both protocols: the console's output habits switched off,
// the front end's interrupt signals ignored, the program's own search
// settings put aside for the protocol's.
void ProtocolBegin(int mode);
// A new game from the initial position: the tables and the search's memory
// of the last game cleared, and (when the last game has moves) a fresh pair
// of log and game files.
void ProtocolNewGame();
// One line to the front end: standard output (flushed at once) and the log.
void ProtocolSend(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Input lines.  Lines that arrive while a search runs and cannot be obeyed
// at once wait in a queue; the next line is the oldest queued one, else one
// from standard input.  -1 at the end of input.
inline constexpr int PROTOCOL_LINE_SIZE = 32768;
int ProtocolReadLine(char* line, int size);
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

// The game as the front end sees it: a start position and the moves played
// since.  Taking moves back replays the game from its start.
inline constexpr int PROTOCOL_GAME_SIZE = 4096;
void GameReset();                          // the initial position, no moves
void GameFrom(const FenPosition& fen);     // a set-up position, no moves
void GamePlay(Move move);                  // plays a legal move of the side to move
int GameTakeBack(int half_moves);          // 1 when the game had that many moves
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
enum GameEnd : int { game_on, game_checkmate, game_stalemate, game_repetition, game_fifty_moves, game_material };
int GameOutcome();

// Clocks from the front end mapped onto the program's time control.  Times in
// milliseconds; moves_to_go 0 for the rest of the game.  The budget keeps
// `overhead` plus a twentieth of the clock in reserve, and with less than
// a few tenths of a second left the program plays a short fixed-depth search.
void ProtocolClock(long remaining, long increment, int moves_to_go, long overhead);
// A fixed time for this move.
void ProtocolMoveTime(long time, long overhead);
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
};
// Searches the game position under the time control ProtocolClock or
// ProtocolMoveTime set, thinking while it runs.
void ProtocolSearch(SearchReport& report);
// Limits of a search that deepens one iteration at a time.
struct DeepenLimits {
  int max_depth = 0;             // 0: as deep as the search goes
  long long max_nodes = 0;       // 0: no limit; checked after each iteration
  int allow_book = 0;
  long soft_time = 0;            // ms; 0: none; no iteration starts after half of it
  const Move* moves = nullptr;   // the root moves to consider, all when none
  int move_count = 0;
  void (*each)(const SearchReport& report) = nullptr;  // after every iteration
  int own_move = 0;              // 1: the program's own move ("?" plays at once)
};
// Searches the game position one iteration at a time, each a search of its
// own to a fixed depth, and reports every iteration.  No clock stops an
// iteration: for analysis, fixed depths and node counts.  Ends at the
// limits, or when an abort stops the search (the report then holds the best
// line known).
void ProtocolDeepen(SearchReport& report, const DeepenLimits& limits);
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

#endif  // PELLIK_DRIVER_DRIVER_H
