// Recognising the program's report lines.
#include "pipe/reports.h"

#include <cctype>
#include <sstream>

std::vector<std::string> Arguments(const std::vector<std::string>& more) {
  std::vector<std::string> all = {"ansi=off", "alarm=off", "noise=0", "verbose=3"};
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// Matches do not overlap, since the search resumes after the whole match: "aa" occurs once in
// "aaa". An empty `text` counts as 0; without that test the position would never advance and the
// loop would not end.
int Count(const std::string& where, const std::string& text) {
  int n = 0;
  for (std::size_t at = where.find(text); !text.empty() && at != std::string::npos;
       at = where.find(text, at + text.size()))
    n++;
  return n;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

static std::string Side(int white, int move_number) {
  return std::string(white ? "White(" : "Black(") + std::to_string(move_number) + "): ";
}

static bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

static bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

static bool AllDigits(const std::string& text) {
  // An empty word is no number, so a depth field holding nothing but "->" is refused once the
  // arrow is cut off.
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The text between `start` and `end` when the line is exactly start, one
// word, end.
static bool OneWordBetween(const std::string& line, const std::string& start, const std::string& end,
                           std::string& word) {
  // The strict length test leaves at least one character for the word and keeps `start` and `end`
  // from overlapping. "White(2): Nf3 [pondering]" has 25 characters; the start takes 10 and the
  // end 12, which leaves the 3 of "Nf3".
  if (line.size() <= start.size() + end.size() || !StartsWith(line, start) || !EndsWith(line, end))
    return false;
  word = line.substr(start.size(), line.size() - start.size() - end.size());
  return word.find(' ') == std::string::npos;
}

// The trailing blank is part of the match, so a ponder line, which ends in "]", is never taken for
// a move played. `start` is captured by value because the test is used after this call has
// returned.
LineTest ProgramMove(int white, int move_number) {
  std::string start = Side(white, move_number);
  return [start](const std::string& line, std::vector<std::string>& parts) {
    std::string move;
    if (!OneWordBetween(line, start, " ", move)) return false;
    parts.push_back(move);
    return true;
  };
}

LineTest PonderLine(int white, int move_number) {
  std::string start = Side(white, move_number);
  return [start](const std::string& line, std::vector<std::string>& parts) {
    std::string move;
    if (!OneWordBetween(line, start, " [pondering]", move)) return false;
    parts.push_back(move);
    return true;
  };
}

LineTest IterationDone(int depth) {
  return
      [depth](const std::string& line, std::vector<std::string>&) { return IterationDepth(line) == depth; };
}

Found ThinkAboutE4(Child& s, int depth) {
  // Both waits look from position 0, so a prompt or an iteration that has already been collected
  // counts at once.
  if (!s.running() || !s.WaitFor("White(1): ", 0)) return Found{};
  s.Write("e4\n");
  return s.WaitForLine(IterationDone(depth), 0);
}

LineTest Beginning(const std::string& text) {
  return [text](const std::string& line, std::vector<std::string>&) { return StartsWith(line, text); };
}

LineTest Holding(const std::string& text) {
  return [text](const std::string& line, std::vector<std::string>&) {
    return line.find(text) != std::string::npos;
  };
}

// The words of a line of a search report: depth (with "->" on a result),
// time, value (or "++"/"--"), then moves.  Empty for any other line.  The
// depth stands in a field of two after fifteen blanks.
static std::vector<std::string> ReportWords(const std::string& line) {
  // Fifteen blanks and a depth field of two make 17 characters; anything shorter cannot be a
  // report line.
  if (line.size() < 17 || line.compare(0, 15, std::string(15, ' ')) != 0) return {};
  std::vector<std::string> words = Words(line);
  if (words.size() < 4) return {};
  std::string depth = words[0];
  if (EndsWith(depth, "->")) depth.resize(depth.size() - 2);
  const std::string& time = words[1];
  // A time either ends in "s", as in "0.1s", or contains a colon. Together with the numeric depth
  // this keeps other indented text out.
  bool timed = EndsWith(time, "s") || time.find(':') != std::string::npos;
  if (!AllDigits(depth) || !timed) return {};
  return words;
}

int IterationDepth(const std::string& line) {
  std::vector<std::string> words = ReportWords(line);
  if (words.empty() || !EndsWith(words[0], "->")) return -1;
  // std::stoi stops at the arrow, so "6->" gives 6. ReportWords has already checked that digits
  // stand before it, so there is a number to convert.
  return std::stoi(words[0]);
}

static std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<int> IterationDepths(const std::string& text) {
  std::vector<int> depths;
  for (const std::string& line : Lines(text))
    if (int depth = IterationDepth(line); depth >= 0) depths.push_back(depth);
  return depths;
}

std::string LastBestMove(const std::string& text) {
  // A fail-low line ("--") names the move searched again, not a new best one.
  std::string move;
  for (const std::string& line : Lines(text)) {
    std::vector<std::string> words = ReportWords(line);
    // Each report line replaces the move of the one before, so the last one wins. ReportWords
    // returns no words or at least four, which makes words[3] valid here.
    if (!words.empty() && words[2] != "--") move = words[3];
  }
  return move;
}
