// Reading EPD text into a record.  The four data fields are checked strictly
// and the operation syntax must be complete; any fault rejects the line as a
// whole and nothing is reported (the callers decide what to say).
#include <cctype>
#include <string>

#include "epd/epd.h"

using namespace epd;

static bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

static void SkipBlanks(const char*& p) {
  while (*p != '\0' && IsBlank(*p)) p++;
}

// A character that may appear in an opcode.
static bool IsOpcodeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Step 2: the piece placement, rank 8 first.
static bool DecodePlacement(const char*& p, EpdRecord* epd) {
  int rank = 7;
  int file = 0;
  while (*p != '\0' && !IsBlank(*p)) {
    const char c = *p++;
    if (c == '/') {
      if (file != 8 || rank == 0) return false;
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      const int run = c - '0';
      if (file + run > 8) return false;
      for (int i = 0; i < run; i++) EPDPutCP(epd, rank * 8 + file++, cp_v0);
    } else {
      const int piece = EPDEvaluatePiece(c);
      if (piece < 0 || file >= 8) return false;
      const std::int16_t colour = std::isupper(static_cast<unsigned char>(c)) ? c_w : c_b;
      EPDPutCP(epd, rank * 8 + file++, cv_cp_c_pv[colour][piece]);
    }
  }
  return rank == 0 && file == 8 && IsBlank(*p);
}

// Step 3: the side to move.
static bool DecodeActiveColour(const char*& p, EpdRecord* epd) {
  const int colour = EPDEvaluateColor(*p);
  if (*p == '\0' || colour < 0) return false;
  p++;
  epd->actc = static_cast<std::int16_t>(colour);
  return IsBlank(*p);
}

// Step 4: castling availability, letters in the order K Q k q.
static bool DecodeCastling(const char*& p, EpdRecord* epd) {
  std::int16_t cast = 0;
  if (*p == '-') {
    p++;
  } else {
    if (*p == 'K') {
      cast |= cf_wk;
      p++;
    }
    if (*p == 'Q') {
      cast |= cf_wq;
      p++;
    }
    if (*p == 'k') {
      cast |= cf_bk;
      p++;
    }
    if (*p == 'q') {
      cast |= cf_bq;
      p++;
    }
  }
  epd->cast = cast;
  return IsBlank(*p);
}

// Step 5: the en-passant target square.
static bool DecodeEnPassant(const char*& p, EpdRecord* epd) {
  if (*p == '-') {
    p++;
    epd->epsq = sq_nil;
  } else {
    const int file = *p != '\0' ? EPDEvaluateFile(*p) : -1;
    if (file < 0) return false;
    p++;
    const int rank = *p != '\0' ? EPDEvaluateRank(*p) : -1;
    if (rank < 0) return false;
    p++;
    epd->epsq = static_cast<std::int16_t>(rank * 8 + file);
  }
  return *p == '\0' || IsBlank(*p);
}

// Step 6: one operation, "opcode operand ... ;".
static bool DecodeOperation(const char*& p, EpdRecord* epd) {
  // Step 6.1: the opcode.
  if (!IsOpcodeChar(*p)) return false;
  const char* start = p;
  while (IsOpcodeChar(*p)) p++;
  EopRecord* eop = EPDCreateEOP(std::string(start, p).c_str());
  SkipBlanks(p);
  // Step 6.2: the operands up to the closing ';'.
  while (*p != ';') {
    if (*p == '\0') {
      EPDReleaseEOP(eop);
      return false;
    }
    EovRecord* eov;
    if (*p == '"') {
      start = ++p;
      while (*p != '\0' && *p != '"') p++;
      if (*p == '\0') {
        EPDReleaseEOP(eop);
        return false;
      }
      eov = EPDCreateEOVStr(std::string(start, p).c_str());
      p++;
    } else {
      start = p;
      while (*p != '\0' && !IsBlank(*p) && *p != ';') p++;
      if (*p == '\0') {
        EPDReleaseEOP(eop);
        return false;
      }
      eov = EPDCreateEOVSym(std::string(start, p).c_str());
    }
    EPDAppendEOV(eop, eov);
    SkipBlanks(p);
  }
  // Step 6.3: the ';' closes the operation.
  p++;
  EPDAppendEOP(epd, eop);
  return true;
}

EpdRecord* EPDDecode(const char* text) {
  if (text == nullptr) return nullptr;
  // Step 1: a fresh record; the text must hold something.
  EpdRecord* epd = EPDNewEPD();
  const char* p = text;
  SkipBlanks(p);
  bool ok = *p != '\0' && DecodePlacement(p, epd);
  if (ok) {
    SkipBlanks(p);
    ok = DecodeActiveColour(p, epd);
  }
  if (ok) {
    SkipBlanks(p);
    ok = DecodeCastling(p, epd);
  }
  if (ok) {
    SkipBlanks(p);
    ok = DecodeEnPassant(p, epd);
  }
  if (ok) {
    SkipBlanks(p);
    while (ok && *p != '\0') {
      ok = DecodeOperation(p, epd);
      SkipBlanks(p);
    }
  }
  if (!ok) {
    EPDReleaseEPD(epd);
    return nullptr;
  }
  // Step 7: canonical order.
  EPDNormalize(epd);
  return epd;
}
