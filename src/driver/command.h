// The command interpreter: Option(), the helpers its commands share, the
// settings only the driver reads, and the commands themselves.
#ifndef PELLIK_DRIVER_COMMAND_H
#define PELLIK_DRIVER_COMMAND_H

// Settings changed by commands.
// 1 in force mode: the program plays no moves of its own.
extern int force;
// The bell rung after each of the program's moves ("alarm"), 0 for none.
extern char audible_alarm;
extern char opponents_name[128];
// The best lines an analysis shows ("multipv", UCI's and xboard's MultiPV):
// 1 to MOST_LINES.  Each line after the first is a search of its own with
// the moves of the better lines left out.
inline constexpr int MOST_LINES = 32;
extern int multipv_lines;

// ---------------------------------------------------------------------------
// Command interpreter.  Option() answers 0 (not a command), 1 (done) or 2
// (refused: a search is running).
int Option(const char* text);
int OptionMatch(const char* command, const char* input);
// 1 when the word selects "quit" or "end"; 1 when it selects a command that
// runs searches of its own (analyze, annotate, bench, test, epdpfga).
int OptionEndsProgram(const char* text);
int OptionSearches(const char* text);
// The words of the command table, in matching order.
int OptionCommandCount();
const char* OptionCommandWord(int index);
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

// The argument of a setting: a value carried in the word (as OptionGet takes
// it), else the next token on the same line of the command input.  0 when
// there is none (value is then empty): a setting never takes the first word
// of the next line as its value.
int SettingArgument(OptionValues& values, char* value);
// A command's optional word (a file name, a piece): a value carried in the
// word (as OptionGet takes it), else the next token of the command input when
// one follows on its line; value (TOKEN_SIZE characters) is empty when there
// is none.
void OptionalArgument(OptionValues& values, char* value);
// A whole-number argument: 1 with *number set, or 0 when it is missing or no
// number, after printing "usage:  " and `usage`; *number is then unchanged.
int NumberSetting(OptionValues& values, const char* usage, int* number);

// Commands of the interpreter; each returns Option()'s result.
int OptionAlarm(OptionValues& values);
int OptionAnsi(OptionValues& values);
int OptionTuned(OptionValues& values);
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
int OptionSelective(OptionValues& values);
int OptionMultipv(OptionValues& values);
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
// Prints the time control as it is set (its two times in seconds), as
// "time", "level" and "info" show it.
void AnnounceTimeControl(int primary, int secondary);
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
// "fen": the game position in Forsyth-Edwards notation.
int OptionFen(OptionValues& values);
// "pgn [file]": the game as PGN, added at the end of the file (or shown).
int OptionPgn(OptionValues& values);

// A plain number, or colon-separated fields (minutes:seconds) combined in
// base 60; huge values are held within the range of an int.
int TtoI(const char* text);

#endif  // PELLIK_DRIVER_COMMAND_H
