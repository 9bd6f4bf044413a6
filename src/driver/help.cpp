// The "help" command: a one-screen summary of the commands, and longer texts
// about the commands whose syntax needs explaining.  Help goes straight to
// standard output and is never logged; long texts pause with "more...".
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/input.h"
#include "driver/command.h"
#include "driver/start.h"
#include "driver/tools.h"
#include "epd/epdglue.h"

namespace {

// A line of a help text.  A null line is the "more..." pause; an empty line
// prints as an empty line.
using Text = const char* const[];
// Null can mark a pause because HelpShow tests the pointer itself, and a pointer to a string
// literal is not null, not even for "". The name also belongs to the pause() function of unistd.h.
// Inside this unnamed namespace the constant hides that function, but after the namespace is
// closed a plain "pause" would be ambiguous, so the constant has to be used in here.
constexpr const char* pause = nullptr;

// Waits for one key from the keyboard (never from a command file), so that a
// long text can be read a screen at a time.  Only a keyboard is waited for:
// from a pipe or a file the key would be the first character of the next
// command.  End of input simply continues.
void HelpPause() {
  // The prompt carries no line end. When input is not a keyboard nothing is waited for, and the
  // next line of the text follows "more..." on the same output line.
  printf("more...");
  // Standard output to a terminal is normally held back until a line end. Without the flush the
  // program could wait for a key while the prompt is still in the buffer and the reader sees
  // nothing.
  fflush(stdout);
  // Descriptor 0 is tested and stdin is read, whatever stream the commands currently come from. A
  // command file opened by "input" is therefore not read here, and its next character stays in
  // place for the next command.
  if (isatty(0)) ReadChar(stdin);
}

// Prints `count` entries in order, pausing at the null ones. Null does not end the array, so the
// length has to come from the caller and must include the pause entries. A count that leaves them
// out would cut the same number of lines from the end of the text.
void HelpShow(const char* const* lines, std::size_t count) {
  for (std::size_t i = 0; i < count; i++) {
    // This compares addresses, not characters. It has to come before puts(), which must not be
    // given a null pointer. An empty string goes to the other branch, where puts() adds the line
    // end and so prints a blank line.
    if (lines[i] == pause)
      HelpPause();
    else
      puts(lines[i]);
  }
}

// Takes the array by reference, so that it does not decay to a pointer and the compiler can deduce
// its length N. A text can then grow or shrink without a count being kept by hand.
template <std::size_t N>
void HelpShow(const char* const (&lines)[N]) {
  // With two arguments only the pointer overload above fits, so this is not a recursive call. N
  // includes the null entries, as that overload requires.
  HelpShow(lines, N);
}

constexpr Text summary = {
    "help command gives a detailed command syntax",
    "alarm on|off..............turns audible alarm on/off.",
    "analyze...................analyze a game in progress",
    "annotate..................annotate game [help].",
    "book......................controls book [help].",
    "black.....................sets black to move.",
    "clock.....................displays chess clock.",
    "d.........................displays chess ",
    "echo......................echos output to display.",
    "edit......................edit board position. [help]",
    "exit......................restores STDIN to key",
    "extension.................enables/disables extensions [help].",
    "end.......................terminates program.",
    "history...................display game moves.",
    "hash......................sets transposition table size (2^n)",
    "                          (one table for white, one for black",
    "hashk.....................sets king hash table size (2^n)",
    "hashp.....................sets pawn hash table size (2^n)",
    "input <filename> [title]..sets STDIN to <filename>.",
    "                          (and positions to [title] record.)",
    "log on|off|<n>............turn logging on/off (at log.n).",
    "move......................initiates search (same as go).",
    "new.......................initialize and start new game.",
    "noise n...................no status until n nodes searched.",
    "null n....................null move reduces depth by n.",
    pause,
    "ponder on|off.............toggle pondering off/on.",
    "ponder move...............ponder \"move\" as predicted move.",
    "read <filename>...........read moves in [from <filename>].",
    "reada <filename>..........read moves in [from <filename>].",
    "                          (appends to current game history.)",
    "reset n...................reset game to move n.",
    "resign <m> <n>............set resign threshold to <m> pawns.",
    "                          <n> = # of moves before resigning.",
    "score.....................printf evaluation of position.",
    "sd n......................sets absolute search depth.",
    "st n......................sets absolute search time.",
    "set.................sets board position. [help]",
    "test......................test a suite of problems. [help]",
    "time......................time controls. [help]",
    "trace n...................display search tree below depth n.",
    "verbose n.................set verbosity level. [help]",
    "white.....................sets white to move.",
    // The commands the list above leaves out.
    pause,
    "ansi on|off...............turns terminal colours on/off.",
    "bench.....................searches a fixed set of positions.",
    "books.....................controls the small book [help].",
    "display [piece]...........displays the board or piece tables.",
    "divide n..................perft leaf counts move by move.",
    "draw n....................sets the value of a draw.",
    "epdhelp...................lists the epd commands [help epd].",
    "fen.......................displays the position as fen.",
    "force move................replaces the last move.",
    "go........................initiates search (same as move).",
    "help [command]............this list, or help for a command.",
    "ics.......................chess server mode.",
    "info......................displays version and settings.",
    "kibitz n..................chess server kibitz level.",
    "level m t i...............time control: m moves in t minutes.",
    "multipv n.................analyze shows the n best lines [help].",
    "name <handle>.............sets the opponent's name.",
    "otime n...................opponent's clock (centiseconds).",
    "perf......................times the move generator.",
    "perft n...................counts the move tree to depth n.",
    "pgn [<filename>]..........adds the game to <filename> as pgn.",
    "quit......................terminates program.",
    "savegame [<filename>].....writes the game score.",
    "search move...............searches only this move.",
    "selective on|off..........reduces and prunes the search [help].",
    "setboard <position>.......sets board position. [help]",
    "show book|extensions......toggles statistics output.",
    "tuned on|off..............fitted evaluation weights on/off.",
    "uci.......................switches to the uci protocol.",
    "whisper n.................chess server whisper level.",
    "xboard....................switches to the xboard protocol.",
    "?.........................while it thinks: move now [help].",
    "..........................while it thinks: progress [help].",
};

// HelpTopic compares this topic's name in full. The count given to "back" is in single moves of
// either side, so "back 2" takes back one move of White and one of Black.
constexpr Text analyze_text = {
    "analyze",
    "the analyze command puts Pellik into a mode where it will",
    "search forever in the current position.  when a move is",
    "entered, pellik will make that move, switch sides, and",
    "again compute, printing analysis as it searches.  you can",
    "back up a move by entering \"back\" or you can back up",
    "several moves by entering \"back <n>\".  note that <n> is",
    "the number of moves, counting each player's move as one.",
};

// The moves argument is either a start or a range: "annotate w 10" begins at move 10 and runs on,
// while "annotate w 10-25" stops after move 25.
constexpr Text annotate_text = {
    "annotate b|w|bw [moves]",
    "where b/w/bw indicates whether to annotate only the white",
    "side (w), the black side (b) or both (bw).  [moves] is",
    "optional.  If [moves] is omitted, annotate the complete",
    "game;  if present, it can be a single number which",
    "indicates the move to start annotation on, or else a",
    "range [10-25] which says start annotation at move 10 and",
    "stop after move 25.",
};

constexpr Text book_text = {
    "the book command controls the two opening books.  book.bin",
    "is the large book made from many games; books.bin is a small",
    "hand-made book of openings well-suited to Pellik's style of",
    "play.  books.bin is consulted first, book.bin only when",
    "books.bin has no move for the position.  \"book ...\" works",
    "on book.bin, \"books ...\" on books.bin.  each book is looked",
    "for in the working folder, then in the folder named by the",
    "environment variable PELLIK_BOOKS, then in the data folder of",
    "the installed program (\"pellik --help\" names it).",
    "",
    "book random n..............how a book move is chosen:",
    "                           0 -> search the book moves and",
    "                                play the best of them.",
    "                           1 -> play the best book lines.",
    "                           2 -> play the most popular lines.",
    "                           3 -> play popular lines, but vary",
    "                                more (the default).",
    "                           4 -> play any book move at random.",
    "book played n..............a move must have been played in at",
    "                           least n percent of the games to be",
    "                           chosen.",
    "book lower n...............moves played fewer than n times are",
    "                           not chosen for their count alone.",
    "book mask accept <chars>...play moves carrying these flags.",
    "book mask reject <chars>...never play moves carrying these flags.",
    "book on....................opens the book files again.",
    "book off...................turns the book completely off.",
    pause,
    "characters:  {?? ? = ! !! 0 1 2 3 4 5 6 7 8 9 A B C D E F}",
    "    ??  never play this move.",
    "    ?   play this move rarely.",
    "    =   a drawish move.",
    "    !   a good move, play it often.",
    "    !!  always play this move.",
    "    0-F flags of your own, to group lines as you wish.",
    "    *   (in a mask) every flag at once.",
    "",
    "flags are attached to a move in the book source text, either",
    "right after the move (e4!! or Nf3?) or after a \"/\" (e4/!!",
    "or Nf3/=3).  the flags a move gets in several games are",
    "added together.  by default moves flagged ?? or ? are",
    "rejected and every other move is accepted.  accepting \"*\"",
    "lets even the ?? moves be played, which is rarely wanted",
    "and is probably dangerous to use.",
    pause,
    "book[s] create [<filename>] [maxply]",
    "builds book.bin (or books.bin) from a text file of games, or",
    "from games typed at the keyboard when no file is named.  only",
    "the first maxply half-moves of a game (default 256) are kept,",
    "together with the captures and promotions that follow at once.",
    "the old book is replaced only when the new one is complete;",
    "the temporary files of the build are kept in a folder of",
    "their own beside the book and removed when the build ends,",
    "also when it fails or is interrupted.  the text is:",
    "",
    "[title information] (required)",
    "e4 e5 ... (a sequence of moves)",
    "[title information for next line] (required)",
    "e4 e6 ...",
    "end (required)",
    "",
    "a title containing 1-0, 0-1 or 1/2-1/2 records who won the",
    "game.  move numbers and results between the moves are skipped.",
};

// Shown for the literal topic "command", not for a command of that name. The shortening it
// explains is for typing commands. The topics table does not follow it, since it compares whole
// names: "disp" does not equal its entry "display".
constexpr Text command_text = {
    "[command]  commands are free-form.  for example, disable",
    "check extensions in any of these three ways:",
    "",
    "   extension check 0",
    "   extension check=0",
    "   extension/check=0",
    "",
    "in the first form the values follow the command word as",
    "separate words.  in the second a value is joined to its",
    "keyword by \"=\".  the third is a single word, for use on the",
    "shell command line, where every argument is one command",
    "(for example:  pellik sd=5 extension/check=0).  a command",
    "word may be shortened to any leading part of it; the first",
    "command in the list that begins with what was typed is the",
    "one chosen, so \"d\" is display and \"s\" is savegame.",
    "only \"book\" and \"books\" must be typed in full.",
};

// The colour is a state that lasts until it is changed. The sequence white, Ke1, Qd1, black, Ke8
// places two white pieces and then the black king, with no colour given in the placements
// themselves.
constexpr Text edit_text = {
    "edit is used to set up or modify a board position.  it ",
    "recognizes 4 \"commands\" that it uses to alter/set up the",
    "board position (with appropriate aliases to interface with",
    "x",
    "",
    "# command causes edit to clear the chess board",
    "c command causes edit to toggle piece color.",
    "white command causes edit to place white pieces on the",
    "board; black command causes edit to place black pieces on",
    "the ",
    "end (\".\" for xboard) causes edit to exit.",
    "",
    "three strings of the form [piece][file][rank] will",
    "place a [piece] on square [file][rank].  the color is set",
    "by the previous white/black command.  ex:  Ke8 puts a king",
    "on square e8",
    "",
};

constexpr Text extension_text = {
    "extension is used to enable/disable/control specific search",
    "extensions.",
    "check =     0/1 disables/enables the out-of-check extension",
    "                that extends the depth one ply when in",
    "                check.",
    "qcheck =    n   how far the capture-only (quiescence) search",
    "                follows a side that keeps giving check: it",
    "                tries checking moves there up to n moves",
    "                deep.  0 never tries them; 2 when the",
    "                program starts.",
    "recapture = 0/1 disables/enables the recapture extension",
    "                that extends the depth one ply when",
    "                recapturing.",
    "",
    "each keyword may be shortened (\"extension q 0\"); any other",
    "keyword is passed over.  all three are on when the program",
    "starts.",
};

constexpr Text setboard_text = {
    "sb is used to set up the board in any position desired.  it",
    "is typed as \"setboard\" (or \"set\") followed, on the same",
    "line, by a forsythe-like string that describes the position.",
    "the piece letters p, n, b, r, q, k stand for pawn, knight,",
    "bishop, rook, queen and king; upper case letters are white",
    "pieces and lower case letters black pieces.  the board is",
    "entered rank by rank, from rank 8 down to rank 1, each rank",
    "from file a to file h and ended by a \"/\".  a digit 1 to 8",
    "skips that many empty squares, and a rank can be ended early",
    "by its \"/\" as soon as",
    "all pieces for that rank have been entered.",
    pause,
    "after the final \"/\" come a blank and the side to move, w or",
    "b.  then may follow the castling rights, K and Q for white",
    "(king side, queen side) and k and q for black, and a square",
    "such as e3 on which a pawn may be captured en passant, and",
    "the two numbers of forsyth-edwards notation: the half-moves",
    "since the last capture or pawn move and the move number.  for",
    "example:",
    "",
    "                  K2R/PPP////q/5ppp/7k/ b",
    "",
    "sets up this position with black to move (white pieces are",
    "shown as letters, black pieces as \"-\" and a letter, empty",
    "squares as \"*\"):",
    "",
    "                   k  *  *  r  *  *  *  *",
    "                   p  p  p  *  *  *  *  *",
    "                   *  *  *  *  *  *  *  *",
    "                   *  *  *  *  *  *  *  *",
    "                   *  *  *  *  *  *  *  *",
    "                  -q  *  *  *  *  *  *  *",
    "                   *  *  *  *  * -p -p -p",
    "                   *  *  *  *  *  *  * -k",
    "",
};

// Times are in minutes but the increment is in seconds. It comes after the second pair, so
// "60/30/sd/30/5" adds 5 seconds a move to the example shown. 60 moves in 30 minutes average 30
// seconds a move.
constexpr Text time_text = {
    "time controls whether the program uses cpu time or",
    "elapsed (wall-clock) time to measure its thinking, and what",
    "the time control of the game is.",
    "",
    "      time cpu",
    "      time elapsed",
    "",
    "choose the clock; elapsed time is the default.",
    "",
    "      time nmoves/ntime/[nmoves/ntime]/[increment]",
    "",
    "sets the time control:  nmoves moves in ntime minutes (ntime",
    "may also be given as hours:minutes), then, if a second",
    "nmoves/ntime pair is given, that many moves in that many",
    "minutes for every later control; without it the first",
    "control repeats.  \"sd\" in place of nmoves means sudden death,",
    "the rest of the game.  the increment, in seconds added for",
    "every move, follows the second pair.  for example",
    "",
    "        time 60/30/sd/30",
    "",
    "this sets 60 moves in 30 minutes, then game in 30",
    "additional minutes.  an increment can be added if",
    "desired.",
};

// The numbers are levels that the user types, not positions in this array: they run from 0 to 7
// and then go on with 9 and 11. A line can be added for another level without renumbering the
// rest.
constexpr Text verbose_text = {
    "verbose  0 -> no informational output except moves.",
    "verbose  1 -> display time for moves.",
    "verbose  2 -> display variation when it changes.",
    "verbose  3 -> display variation at end of iteration.",
    "verbose  4 -> display basic search statistics.",
    "verbose  5 -> display search extension statistics.",
    "verbose  6 -> display search hashing statistics.",
    "verbose  7 -> display null-move search statistics.",
    "verbose  9 -> display root moves as they are searched.",
    "verbose 11 -> display intra-iteration node counts.",
};

// The topics of the commands the texts above do not cover, each selected
// only by the command's full name.
constexpr Text alarm_text = {
    "alarm on|off",
    "turns the audible alarm on or off.  when it is on, the",
    "terminal bell rings each time the program makes its move.",
    "it is on when the program starts.",
};

// The escape sequences are codes meant for the terminal. One that does not interpret them prints
// them as stray characters among the pieces, which is the sign that "ansi off" is needed.
constexpr Text ansi_text = {
    "ansi on|off",
    "turns the terminal colouring (reverse video) of the board",
    "display on or off.  turn it off on a terminal that shows",
    "the escape sequences as text.  it is on when the program",
    "starts.",
};

constexpr Text bench_text = {
    "bench",
    "searches a fixed set of positions to a fixed depth, with",
    "empty tables and without the book, and prints the number of",
    "nodes searched, the time and the nodes per second.  the",
    "node count is the same on every machine; it changes only",
    "when the search or the evaluation changes.  the game is left",
    "as it was.  with \"tuned on\" the count is that of the",
    "fitted evaluation weights.",
};

constexpr Text clock_text = {
    "clock",
    "displays the time left on the program's clock in the",
    "current time control.",
};

constexpr Text colour_text = {
    "white (or black)",
    "gives the move to white (or black) in the current position",
    "and leaves force mode.  the pieces stay where they are.  use",
    "it after setting up a position, then enter \"go\" to let the",
    "program play the side to move.  before the first move the",
    "game simply starts with that side to move; later the other",
    "side's turn is passed, and the game file, history and the",
    "game scores show the pass as \"--\".",
};

constexpr Text display_text = {
    "display [piece]",
    "without an argument displays the board (\"d\" is short for",
    "display).  with a piece name (pawn, knight, bishop, queen or",
    "king, or the start of one) it displays the piece-square",
    "tables of that piece for white and for black, as the",
    "evaluation uses them in the current phase of the game.",
};

// The printed counts add up to the total. From the initial position "divide 2" lists 20 moves with
// 20 replies each, which gives 400. A single wrong line therefore points at the move after which
// to search on.
constexpr Text divide_text = {
    "divide n",
    "counts the positions n plies below the current position, move",
    "by move: for every legal move it prints the move in coordinate",
    "notation and in algebraic notation and the number of positions",
    "n - 1 plies after it, then the total.  the total is the",
    "published perft figure (20, 400, 8902, 197281 ... from the",
    "initial position), so divide checks the move generator and",
    "shows, move by move, where another program counts otherwise.",
    "n is 1 to 20.",
};

// The two inputs that act while the program searches.
constexpr Text move_now_text = {
    "?",
    "typed while the program thinks about its own move, ends the",
    "search at once: the program plays the best move it has",
    "found so far.  during test, annotate or epdpfga it ends the",
    "search of the current position, and the command goes on",
    "with the next one.  while the program thinks on the",
    "opponent's time or analyses it does nothing.",
};

constexpr Text progress_text = {
    ".",
    "typed while the program searches, shows where the search",
    "stands: the time used, the nodes searched, the deepest ply",
    "reached, and for every ply of the line being searched the",
    "moves still to search and the moves in all (\"1:12/30\": 12",
    "of the 30 moves at the root are left).  the search goes on.",
};

// The unit is a thousandth of a pawn: "draw 500" makes a draw worth half a pawn to the program,
// and "draw -250" makes it cost a quarter of one.
constexpr Text draw_text = {
    "draw n",
    "sets the value of a draw to n thousandths of a pawn for the",
    "program: above 0 it is keener to draw, below 0 it avoids",
    "draws more.  the program adjusts it by the phase of the game",
    "and the clocks.  it is 0 when the program starts.",
};

constexpr Text echo_text = {
    "echo <text>",
    "in a command file (see input) prints the rest of its line on",
    "the display and in the log.  typed at the keyboard it does",
    "nothing.",
};

// Shown for both "end" and "quit", which have separate entries in the topics table.
constexpr Text end_text = {
    "end (or quit)",
    "closes the log and game files and terminates the program.",
    "start the program with the argument c to continue the game",
    "later.",
};

// Reached in two ways: HelpTopic shows it when EGCommandCheck accepts the topic, and the topics
// table holds it under the plain name "epd". A new epd command needs a line here rather than a
// topic of its own.
constexpr Text epd_text = {
    "the epd commands work on files of epd records: one position a",
    "line, followed by operations such as bm, id, ce and pv.",
    "",
    "epdpfga <in> <out>.......searches every position of <in> under",
    "                         the current time and depth settings",
    "                         and writes it to <out> with acn, acs,",
    "                         ce and pv.",
    "epdscor <file>...........scores the results epdpfga wrote.",
    "epdpfdn <in> <out>.......normalizes the records of <in>.",
    "epdpfdr <in> <out>.......repairs the records of <in>.",
    "epdpfop <op> <in> <out>..removes operation <op> from records.",
    "epdbfix <in> <out>.......keeps only ce and pv, for the book.",
    "epdshow..................the current position as epd.",
    "epdhelp..................lists the epd commands.",
    "epdnoop..................does nothing.",
    "epdtest..................developer testing.",
};

constexpr Text exit_text = {
    "exit",
    "ends a command file (see input): commands are read from the",
    "keyboard again.  in analysis mode it ends the analysis.",
};

constexpr Text fen_text = {
    "fen",
    "displays the current position in forsyth-edwards notation:",
    "the board, the side to move, the castling rights, the",
    "en-passant square, the half-moves since the last capture or",
    "pawn move, and the move number.  setboard reads the same text,",
    "with the two numbers or without them, as do the setboard of",
    "xboard and the position fen of uci.  an en-passant square is",
    "written only when a pawn can take there.",
};

constexpr Text force_text = {
    "force <move>",
    "takes back the last move and plays <move> in its place, for",
    "example when a wrong move was typed.  without a move on the",
    "same line it asks for one.  from a chess server (ics mode)",
    "force only stops the program from making moves.",
};

// Shared by "go" and "move", which the summary lists as the same command.
constexpr Text go_text = {
    "go (or move)",
    "makes the program search and play a move for the side to",
    "move: at the start of a game \"go\" lets it play white, after",
    "setting up a position it plays the side to move.",
};

// Serves "hash", "hashk" and "hashp". The argument is an exponent, so adding 1 doubles a table:
// "hash 16" asks for 65536 entries in each of the two tables, "hash 17" for 131072.
// LogSizeArgument in hashsize.cpp accepts 0 but answers a negative number, or anything left after
// the digits, with a usage line. It also refuses sizes above the limit worked out from the
// machine's memory.
constexpr Text hash_text = {
    "hash n",
    "sets the size of the transposition tables to 2^n entries",
    "(one table for white, one for black); hash 0 removes them.",
    "hashk n and hashp n size the king safety table and the pawn",
    "structure table in the same way.  each prints the memory its",
    "tables take.",
};

// The three forms match the paths through Help and HelpTopic: no argument leads to the summary,
// the literal word "command" to command_text, and another word to its own topic.
constexpr Text help_text = {
    "help [command]",
    "without a command lists the commands.  \"help command\" shows",
    "how commands take their values, \"help <command>\" explains",
    "one command.",
};

constexpr Text history_text = {
    "history",
    "lists the moves of the game in two columns, white and black.",
};

constexpr Text ics_text = {
    "ics",
    "chess server mode, for a program that connects Pellik to a",
    "server: moves are read and written in coordinate notation",
    "(e2e4), the prompts and most output are off, the program",
    "does not resign, and the server's time and otime commands",
    "set the clocks.",
};

constexpr Text info_text = {
    "info",
    "displays the program's version, the memory of its hash",
    "tables and the time control.",
};

constexpr Text input_text = {
    "input <filename> [title]",
    "reads commands from <filename> as if they were typed, until",
    "the file ends or \"exit\" is read.  with a title the commands",
    "begin after the first \"title\" in the file whose title",
    "contains [title], so that one file can hold many records.",
};

// Shared by "kibitz" and "whisper", whose levels differ by one: "kibitz 2" and "whisper 1" send
// the same facts, as do "kibitz 3" and "whisper 2".
constexpr Text kibitz_text = {
    "kibitz n (or whisper n)",
    "how much the program tells a chess server about its search",
    "after each move.  kibitz 2 sends the depth, score, nodes and",
    "speed, kibitz 3 also the principal variation; whisper 1 and",
    "whisper 2 send the same as whispers.  0 sends nothing.",
};

// In "level 40 5 0" the 40 moves share 300 seconds, an average of 7.5 seconds each. In "level 0 2
// 12" the whole game has 120 seconds, and each move adds 12 more.
constexpr Text level_text = {
    "level m t i",
    "sets the time control in xboard's form: m moves in t minutes",
    "(t may be minutes:seconds), i seconds added for every move.",
    "m = 0 means the whole game in t minutes.  for example",
    "\"level 40 5 0\" or \"level 0 2 12\".  see also time.",
};

constexpr Text log_text = {
    "log on|off|<n>",
    "\"log on\" starts a new pair of log and game files (log.NNN and",
    "game.NNN under the first free number) holding the game so",
    "far.  \"log off\" stops the log.  \"log <n>\" writes the log to",
    "log.<n> from now on, after what it already holds.",
    "\"log limit <kB>\" sets the most a game's log takes (4096 kB",
    "unless set, 0 for no limit): past it one line says so and",
    "nothing more is logged for that game.  \"log files off\" keeps",
    "no log or game file from now on (\"new\" included; the game is",
    "still listed and saved), \"log files on\" from the next game on.",
};

constexpr Text name_text = {
    "name <handle>",
    "tells the program its opponent's name (a chess server sends",
    "it).  the name is printed and logged; against a few known",
    "opponents the program changes its book and resignation",
    "settings.",
};

constexpr Text new_text = {
    "new",
    "starts a new game from the initial position, with empty",
    "tables and new log and game files under the next free",
    "number.  the files of the last game are kept.",
};

// With "noise 100000" a search that ends after 80000 nodes prints nothing about itself.
constexpr Text noise_text = {
    "noise n",
    "the program prints nothing about a search until it has",
    "searched n nodes, so that short searches stay quiet.",
};

constexpr Text null_text = {
    "null n",
    "the null-move search reduces the depth by n plies.",
};

// Hundredths of a second make large numbers: "otime 30000" reports five minutes.
constexpr Text otime_text = {
    "otime n",
    "a chess server's report of the opponent's clock, in",
    "hundredths of a second (ics mode).  it is logged.",
};

// The number of moves handled depends on the position. The initial position has 20 moves, so
// 100000 generations there produce 2 million. Compare speeds only between runs from the same
// position.
constexpr Text perf_text = {
    "perf",
    "times the move generator in the current position: 100000",
    "generations of every move, then 100000 generations with every",
    "move made, and prints the moves per second of each.",
};

// Perft and divide give different totals from the same position by design. From the initial
// position "perft 2" reports 20 + 400 = 420, while "divide 2" ends with 400. Only the second can
// be held against published figures.
constexpr Text perft_text = {
    "perft n",
    "counts the move tree n plies below the current position.",
    "every legal move at every ply from 1 to n is made and",
    "counted, so \"total moves\" is the sum of the positions at",
    "plies 1 to n (perft 3 from the initial position gives",
    "20 + 400 + 8902 = 9322), not the number of positions n plies",
    "ahead that published perft figures give; divide gives those.",
    "after \"trace m\" it prints the moves of the plies up to m.",
};

// This command adds to its file, whereas savegame replaces the file it is given. Keep that
// difference plain in both texts, since mixing them up can cost the user earlier games.
constexpr Text pgn_text = {
    "pgn [<filename>]",
    "writes the game in portable game notation, the form other",
    "chess programs read: the tags event, site, date, round,",
    "white, black and result (and setup and fen when the game",
    "began from a position that was set up), then the moves and",
    "the result (\"*\" while the game goes on).  the game is added",
    "at the end of <filename>, so that one file collects many",
    "games; no game in it is ever overwritten.  without a",
    "filename the game is displayed.",
};

constexpr Text ponder_text = {
    "ponder on|off",
    "turns thinking on the opponent's time on or off.",
    "ponder <move> makes <move> the reply the program expects the",
    "next time it ponders.",
};

// Shared by "read" and "reada". The first starts a new game and the second continues the current
// one, so the text must keep the two apart.
constexpr Text read_text = {
    "read [<filename>]",
    "plays the moves of <filename>, or the moves typed up to",
    "\"exit\", from the initial position as a new game.  move",
    "numbers and results are skipped.  reada [<filename>] adds",
    "the moves to the current game instead.",
};

constexpr Text reset_text = {
    "reset n",
    "takes the game back to move n, with the same side to move.",
    "reset 0 keeps the position and counts it as move 1: the game",
    "starts there from now on.",
};

constexpr Text resign_text = {
    "resign n",
    "the program resigns when its score has been n pawns or more",
    "below even for several moves in a row.  resign 0 means never.",
};

constexpr Text savegame_text = {
    "savegame [<filename>]",
    "writes the moves of the game as a numbered game score, on",
    "the display or to <filename> (which it replaces).  pgn",
    "writes a game file that other chess programs read.",
};

// The point of view does not change with the side to move: a total below zero favours Black even
// when it is Black's turn.
constexpr Text score_text = {
    "score",
    "prints the evaluation of the current position term by term:",
    "material, development, pawns, passed pawns, king safety and",
    "pieces, all from white's point of view.",
};

constexpr Text multipv_text = {
    "multipv n",
    "analyze shows the n best lines (1 to 32) instead of one: at",
    "every depth each line is searched in full with the moves of",
    "the better lines left out, and the lines are shown best",
    "first, each as depth:rank, time, value and variation.",
    "multipv 1 (the default) is the single line of the normal",
    "search.  without a number the setting is shown; \"info\"",
    "shows it too.",
};

// A ply is one move by one side, so "sd 6" looks three moves ahead for each player. Zero means no
// limit here, not a search of depth 0.
constexpr Text sd_text = {
    "sd n",
    "searches n plies deep and no deeper, whatever the clock",
    "says.  sd 0 removes the limit.",
};

constexpr Text search_text = {
    "search <move>",
    "the next search considers only <move> at the root, for",
    "example to see what the program thinks of it.",
};

constexpr Text selective_text = {
    "selective on|off",
    "\"selective on\" searches the moves that look bad less deeply",
    "and leaves out some that cannot matter: late quiet moves are",
    "searched with less depth (and again in full when they turn out",
    "better), hopeless quiet moves near the end of a line are not",
    "searched, and the null move saves more where the position is",
    "clearly good.  the program sees several plies further in the",
    "same time.  checks, mates and draws are searched as always.",
    "\"selective off\" (the default) searches every move to full",
    "depth.  without a word the setting is shown.",
};

// Each form is a toggle, so giving the same command twice restores the earlier state.
constexpr Text show_text = {
    "show book|extensions",
    "\"show book\" turns the statistics of the book moves on or off,",
    "\"show extensions\" those of the search extensions.",
};

constexpr Text st_text = {
    "st n",
    "searches n seconds for every move, whatever the time control",
    "says.  st 0 removes the limit.",
};

// The order of lines in the file matters: "title" comes before the position it names and
// "solution" after its "setboard". Within a suite, "end" finishes the suite.
constexpr Text test_text = {
    "test <filename>",
    "runs a suite of test positions.  for every \"setboard\" in the",
    "file the program searches under the current time and depth",
    "settings and compares its move with the \"solution\" line that",
    "follows (moves to find, or moves to avoid marked with ?).",
    "\"title\" names the next position, \"end\" ends the suite, and",
    "a summary of the positions solved is printed.",
};

// The setting also governs perft. After "trace 2", "perft 3" prints the moves of plies 1 and 2 but
// still counts all three plies.
constexpr Text trace_text = {
    "trace n",
    "prints the search tree down to depth n while it is searched",
    "(a great deal of output); trace 0 stops it.  perft prints the",
    "moves of the plies up to n.",
};

constexpr Text uci_text = {
    "uci",
    "switches the program to the uci protocol for the rest of the",
    "run.  a graphical front end sends it; from then on only uci's",
    "commands are read.",
};

constexpr Text xboard_text = {
    "xboard",
    "switches the program to the xboard (winboard) protocol for",
    "the rest of the run.  xboard sends it; from then on only the",
    "protocol's commands are read.",
};

// One entry of the lookup table. It owns nothing: its pointers refer to literals and arrays with
// static storage, which last as long as the program.
struct Topic {
  // The full word the user has to type, compared exactly and with regard to case.
  const char* name;
  // The first line of the text. The array's length is lost in this pointer, which is why it is
  // stored separately.
  const char* const* lines;
  // The number of entries in `lines`, counting any null pause entries.
  std::size_t count;
};

// Builds an entry while the compiler still knows the array's length, so that the pointer and the
// count cannot disagree. It is constexpr so that the table can be a compile-time constant, which
// works because the texts have static storage; the address of a local array would be rejected
// there.
template <std::size_t N>
constexpr Topic TopicOf(const char* name, const char* const (&lines)[N]) {
  return Topic{name, lines, N};
}

constexpr Text tuned_text = {
    "tuned on|off",
    "chooses the numbers the evaluation reads.  off (the",
    "default) uses the program's own values; on uses values",
    "fitted to the results of many games by the tuner in",
    "tools/tuner.  every term of the evaluation stays the same;",
    "only its weights change.  \"score\" shows the evaluation",
    "with the values in force, and \"info\" says when they are",
    "the fitted ones.  without a word the setting is shown.",
};

constexpr Topic topics[] = {
    TopicOf(".", progress_text),
    TopicOf("?", move_now_text),
    TopicOf("alarm", alarm_text),
    TopicOf("ansi", ansi_text),
    TopicOf("bench", bench_text),
    TopicOf("black", colour_text),
    TopicOf("books", book_text),
    TopicOf("clock", clock_text),
    TopicOf("d", display_text),
    TopicOf("display", display_text),
    TopicOf("divide", divide_text),
    TopicOf("draw", draw_text),
    TopicOf("echo", echo_text),
    TopicOf("end", end_text),
    TopicOf("epd", epd_text),
    TopicOf("exit", exit_text),
    TopicOf("fen", fen_text),
    TopicOf("force", force_text),
    TopicOf("go", go_text),
    TopicOf("hash", hash_text),
    TopicOf("hashk", hash_text),
    TopicOf("hashp", hash_text),
    TopicOf("help", help_text),
    TopicOf("history", history_text),
    TopicOf("ics", ics_text),
    TopicOf("info", info_text),
    TopicOf("input", input_text),
    TopicOf("kibitz", kibitz_text),
    TopicOf("level", level_text),
    TopicOf("log", log_text),
    TopicOf("move", go_text),
    TopicOf("multipv", multipv_text),
    TopicOf("name", name_text),
    TopicOf("new", new_text),
    TopicOf("noise", noise_text),
    TopicOf("null", null_text),
    TopicOf("otime", otime_text),
    TopicOf("perf", perf_text),
    TopicOf("perft", perft_text),
    TopicOf("pgn", pgn_text),
    TopicOf("ponder", ponder_text),
    TopicOf("quit", end_text),
    TopicOf("read", read_text),
    TopicOf("reada", read_text),
    TopicOf("reset", reset_text),
    TopicOf("resign", resign_text),
    TopicOf("savegame", savegame_text),
    TopicOf("score", score_text),
    TopicOf("sd", sd_text),
    TopicOf("search", search_text),
    TopicOf("selective", selective_text),
    TopicOf("show", show_text),
    TopicOf("st", st_text),
    TopicOf("test", test_text),
    TopicOf("trace", trace_text),
    TopicOf("tuned", tuned_text),
    TopicOf("uci", uci_text),
    TopicOf("whisper", kibitz_text),
    TopicOf("white", colour_text),
    TopicOf("xboard", xboard_text),
};

}  // namespace

// Defined outside the unnamed namespace, so other files can call it, unlike the helpers and texts
// above.
void HelpSummary() { HelpShow(summary); }

// Finds the text for one word in three stages: the comparisons written out here, then
// EGCommandCheck for the epd commands, then the topics table. The first match wins, so a name
// accepted early never reaches its table entry. Some tests use strcmp and need the whole word,
// while others leave the decision to OptionMatch, which gets the full name first and the typed
// word second. Before adding a topic, check that none of the earlier tests accepts its name.
void HelpTopic(const char* topic) {
  if (!std::strcmp(topic, "analyze"))
    HelpShow(analyze_text);
  else if (!std::strcmp(topic, "annotate"))
    HelpShow(annotate_text);
  else if (!std::strcmp(topic, "book"))
    HelpShow(book_text);
  else if (OptionMatch("command", topic))
    HelpShow(command_text);
  else if (OptionMatch("edit", topic))
    HelpShow(edit_text);
  else if (OptionMatch("extension", topic))
    HelpShow(extension_text);
  else if (OptionMatch("setboard", topic))
    HelpShow(setboard_text);
  else if (!std::strcmp(topic, "time"))
    HelpShow(time_text);
  else if (!std::strcmp(topic, "verbose"))
    HelpShow(verbose_text);
  // The epd commands share one text.
  else if (EGCommandCheck(topic))
    HelpShow(epd_text);
  else {
    // A linear search is enough for one short table and one typed word. Its exact comparison means
    // that a shortened name is not found here.
    for (const Topic& t : topics) {
      if (!std::strcmp(topic, t.name)) {
        // The table holds plain pointers, from which the template cannot deduce a length, so the
        // stored count is passed to the two-argument overload.
        HelpShow(t.lines, t.count);
        // Leaves the function, not just the loop. Otherwise the message below would follow a text
        // that had been found.
        return;
      }
    }
    // Reached only when no stage has matched. The message goes to standard output like the help
    // texts themselves.
    puts("no help available for that command");
  }
}

int Help() {
  // Step 1: a topic only when a blank follows "help" on its line (on the
  // command line "help" has none: the next character of standard input is
  // the first of the first command).
  if (reading_arguments || !InputBlankTest()) {
    HelpSummary();
    return 1;
  }
  // Step 2: the topic, then the line end after it.  That line end is taken
  // from the stream the topic came from, so that "help" in a command file
  // does not swallow a key typed at the keyboard.
  char topic[TOKEN_SIZE];
  if (ReadInputToken(topic, sizeof topic) < 0) topic[0] = 0;
  ReadInputChar();
  HelpTopic(topic);
  return 1;
}
