// The "help" command: a one-screen summary of the commands, and longer texts
// about the commands whose syntax needs explaining.  Help goes straight to
// standard output and is never logged; long texts pause with "more...".
#include <cstdio>
#include <cstring>

#include "common/input.h"
#include "driver/command.h"
#include "driver/tools.h"

namespace {

// A line of a help text.  A null line is the "more..." pause; an empty line
// prints as an empty line.
using Text = const char* const[];
constexpr const char* pause = nullptr;

// Waits for one key from the keyboard (never from a command file), so that a
// long text can be read a screen at a time.  End of input simply continues.
void HelpPause() {
  printf("more...");
  fflush(stdout);
  ReadChar(stdin);
}

template <std::size_t N>
void HelpShow(const char* const (&lines)[N]) {
  for (const char* line : lines) {
    if (line == pause)
      HelpPause();
    else
      puts(line);
  }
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
};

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
    "on book.bin, \"books ...\" on books.bin.",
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
    "building replaces the old book and leaves its temporary files",
    "sort.1, sort.2, ... in the current directory.  the text is:",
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
    "check =     0/1 disables/enables inclusion of checking",
    "                moves in the selective portion of the",
    "                search.",
    "incheck =   0/1 disables/enables the out-of-check extension",
    "                that extends the depth one ply when in",
    "                check.",
    "pawn =      0/1 disables/enables the passed pawn pushes in",
    "                the selective portion of the search.",
    "recapture = 0/1 disables/enables the recapture extension",
    "                that extends the depth one ply when",
    "                recapturing.",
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
    "such as e3 on which a pawn may be captured en passant.  for",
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

}  // namespace

void HelpSummary() { HelpShow(summary); }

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
  else
    puts("no help available for that command");
}

int Help() {
  // Step 1: a topic only when a blank follows "help" on its line.
  if (!InputBlankTest()) {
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
