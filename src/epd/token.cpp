// The command tokenizer and the case-insensitive character helpers.
#include <cctype>

#include "epd/epd.h"

using namespace epd;

// The tokens go into the shared list tkns, which EPDTokenCount and EPDTokenFetch read. Each call
// replaces the previous ones.
void EPDTokenize(const char* text) {
  // Step 1: forget the previous tokens.
  tkns.clear();
  // The list is already cleared, so null text leaves zero tokens.
  if (text == nullptr) return;
  // Step 2: collect maximal runs of non-blank characters.
  const char* p = text;
  for (;;) {
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) p++;
    // Testing after the blanks are skipped keeps trailing blanks from adding an empty token.
    if (*p == '\0') break;
    const char* start = p;
    while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) p++;
    tkns.emplace_back(start, p);
  }
}

std::int16_t EPDTokenCount() { return static_cast<std::int16_t>(tkns.size()); }

// The pointer refers to text held in tkns, so it must not be used after the next EPDTokenize.
const char* EPDTokenFetch(int n) {
  if (n < 0 || n >= static_cast<int>(tkns.size())) return nullptr;
  return tkns[n].c_str();
}

int EPDCICharEqual(char a, char b) {
  // The casts matter because tolower is undefined for negative char values other than EOF.
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Index of c in table (ignoring letter case), or -1.
static int Lookup(const char* table, int size, char c) {
  for (int i = 0; i < size; i++)
    if (EPDCICharEqual(table[i], c)) return i;
  return -1;
}

// The index itself serves as the piece value, so the order of ascpv must match the piece
// constants.
int EPDEvaluatePiece(char c) { return Lookup(ascpv, 6, c); }
int EPDCheckPiece(char c) { return EPDEvaluatePiece(c) >= 0; }
int EPDEvaluateColor(char c) { return Lookup(asccv, 2, c); }
int EPDCheckColor(char c) { return EPDEvaluateColor(c) >= 0; }
int EPDEvaluateRank(char c) { return Lookup(ascrv, 8, c); }
int EPDCheckRank(char c) { return EPDEvaluateRank(c) >= 0; }
int EPDEvaluateFile(char c) { return Lookup(ascfv, 8, c); }
int EPDCheckFile(char c) { return EPDEvaluateFile(c) >= 0; }

std::int16_t EPDPieceFromCP(std::int16_t cp) {
  // Values outside 0 to 15 get p_x instead of reading beyond the table.
  if (cp < 0 || cp > 15) return p_x;
  return cv_p_cpv[cp];
}
