// Log and game files: their numbers, opening and closing them, and the
// moves of the game file.
#ifndef PELLIK_DRIVER_RECORDS_H
#define PELLIK_DRIVER_RECORDS_H

#include <cstdint>
#include <cstdio>

// The game file of this game (game.NNN), or a scratch file.
extern FILE* history_file;
// The number NNN of this game's files.
extern int log_id;

// Log and game files.  Numbers run from 1 to max_log_id; a number is used only
// while neither log.NNN nor game.NNN exists, so no file is ever overwritten.
inline constexpr int max_log_id = 299;
// A front end's games (with its Log option on) may take the numbers up to
// 999: a match of hundreds of games keeps them all.
inline constexpr int max_front_end_log_id = 999;
static_assert(max_front_end_log_id >= max_log_id && max_front_end_log_id <= 999);
// The folder the files are made in: "." (the working folder), or the one a
// front end's option names.  SetRecordFolder returns 0 for a name too long
// (the folder is then unchanged); an empty name is the working folder.
inline constexpr int RECORD_FOLDER_SIZE = 1024;
inline constexpr int RECORD_NAME_SIZE = RECORD_FOLDER_SIZE + 16;
const char* RecordFolder();
int SetRecordFolder(const char* folder);
// Whether a front end's games are kept in log and game files: off unless
// its Log option turns it on (the console keeps every game).
extern int front_end_records;
// The largest log limit a front end may set, in kilobytes (a gigabyte).
inline constexpr long long MOST_LOG_KILOBYTES = 1LL << 20;
void LogFileName(char* name, int size, int id);
void GameFileName(char* name, int size, int id);
int LogNumberInUse(int id);
// The first number from `from` to `highest` whose files are both free, 0 if
// none is.
int FirstFreeLogNumber(int from, int highest = max_log_id);
// Creates log.NNN and game.NNN for number id (a file that cannot be created
// is reported; the game is then kept in a scratch file).  1 when the log opened.
int OpenLogFiles(int id);
// Reopens the files of number id for a game being continued: the log to be
// written after what it holds, the game file for update.  0 when either is
// missing.
int ReopenLogFiles(int id);
void CloseLogFiles();
// A front end's session: the files are closed (and removed when this run
// made them and they hold no game yet) until the first move or search of a
// game opens a fresh pair under the first free number (ResumeLogFiles; it
// does nothing while the files are open or may not be opened).
void SuspendLogFiles();
// 1 when ResumeLogFiles opened a fresh log.
int ResumeLogFiles();
// Whether the game beginning may have files: a front end's game has them
// only when its option is on as the game begins (0 also closes files that
// are open, as SuspendLogFiles does).  At the console they always may.
void AllowLogFiles(int allowed);
// All numbers are taken: no log, and a scratch game file for this run.
void RunWithoutLogFiles();
// What the opening of the files has to say (a file that cannot be created,
// every number taken) goes to standard output, or, where a front end's
// protocol owns standard output, to its hook, which says each kind in its
// own words.
enum RecordNotice : int { notice_log_file, notice_game_file, notice_scratch_file, notice_numbers_used };
extern void (*record_notice)(RecordNotice kind, const char* text);
// 1 when the file `name` is this game's log or game file, which grow while
// they are read: a command that would read one says so and reads nothing.
int IsOwnRecord(const char* name);
void RefuseOwnRecord(const char* name);
// Replays the moves of game.NNN (number id), the game being continued.
void ReplayGameFile(int id);
// A turn given up without a move ("white" or "black" when the other side is
// to move in a game under way) is recorded as "--" in the slot of its move,
// as game scores write a null move; the replays pass the turn on it.
int IsPassText(const char* text);
// The side to move passes: the same position with the other side to move.
void PassTurn();
// "white" and "black": the side to move becomes `side`.  Before the first
// move of the game the game simply starts with that side to move; later the
// other side's turn is recorded as passed.
void SetSideToMove(int side);
// The side the person at the console plays: the side to move, but for a
// game the program has lost or drawn on the board, where the side without a
// move is the program's.
int HumanSide();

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
// 1 when the game file holds nothing at all (not even a set-up position).
int GameRecordEmpty();

// Where the game began.  A game from a set-up position starts the game file
// with a line naming it («[FEN "..."]», a whole number of slots long).
// The game position (position[0], wtm, move_number) becomes the start of the
// game: its line is written when it is not the initial position.  The
// callers cut the file after it (TrimGameFile).  halfmoves is the position's
// half-move clock (-1: the fifty-move counter of position[0]).
void RecordGameStart(int halfmoves = -1);
// The game starts from the initial position again (nothing is written).
void ForgetGameStart();
// Writes the line of the set-up position (when there is one) at the start of
// the game file, and blank slots before its first move.
void WriteGameHeader();
// A line of a game file or a game score that names a set-up position
// («[FEN "..."]»): makes it the game position and the start of the game, 1;
// 0 when it names none (and a message, unless silent).  The game being
// continued (own_record) may start from any board "setboard" takes; a game
// score must start from a position that can be played.
int ReadGameStart(const char* line, int silent, int own_record = 0);
// The FEN of the set-up position the game began from, 0 when it began from
// the initial position.
int GameStartFen(char* text, int size);
// A command that sets up positions of its own (test, epdpfga) leaves the
// last of them as the game position: when it is another than the one
// before (key and side to move), the game starts there, and the record
// names it.
void RecordSetUpGame(std::uint64_t key_before, int side_before);
// Makes the start of the game the game position, for a replay of its moves.
void SetGameStartPosition();
// The slot of the first move of the game (past the blank slots that stand
// for the moves before a set-up position).
int GameFirstSlot();
// The half-moves since the last capture or pawn move in the game position,
// counted on the record from the start of the game (the engine's own
// fifty-move counter also restarts when castling rights change, and stops
// at 127).
int GameHalfmoveClock();

// The later line: the moves that "reset" took back are kept for this
// session, so that a reset forward plays them again; moves written over
// them end it.  Keeps slots from..played - 1 (ahead of a line kept before).
void KeepLaterLine(int from, int played);
// The number of moves of the later line that go on from slot `from`.
int LaterLineMoves(int from);
// Writes `count` of them back into the game file from slot `from`.
void RestoreLaterMoves(int from, int count);

#endif  // PELLIK_DRIVER_RECORDS_H
