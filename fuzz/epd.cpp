// Fuzz target: the EPD toolkit.  The first line of the input is decoded as an
// EPD record; the words of the following lines are read as moves in that
// record's position with the flexible SAN reader.
//
// Checks: the canonical text of a record decodes again and encodes to the
// same text; a copy encodes alike; a move the flexible reader finds is one of
// the generated moves, and its canonical spelling reads back as the same
// move; playing the moves read and taking them back restores the position.
// The record is also repaired, and the whole input is given to the file
// utilities as a file.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "epd/epd.h"
#include "support.h"

namespace {

void CheckCanonical(EpdRecord* epd) {
  std::string text = EPDEncode(epd);
  EpdRecord* again = EPDDecode(text.c_str());
  fuzz::Check(again != nullptr, "the canonical text of a record does not decode");
  fuzz::Check(EPDEncode(again) == text, "the canonical text is not stable");
  EPDReleaseEPD(again);
  EpdRecord* copy = EPDCloneEPD(epd);
  fuzz::Check(EPDEncode(copy) == text, "a copy of a record encodes differently");
  EPDReleaseEPD(copy);
}

bool InList(const EpdMove* move) {
  for (int i = 0; i < EPDFetchMoveCount(); i++)
    if (EPDFetchMove(i) == move) return true;
  return false;
}

// Reads the words of `moves` one after another in the record's position,
// playing each move found.
void ReadMoves(const EpdRecord* epd, const std::string& moves) {
  EPDRetractAll();
  EPDRealize(epd);
  EPDGenMoves();
  const std::string start = EPDGenBasicCurrent();
  std::istringstream words(moves);
  std::string word;
  int played = 0;
  int words_read = 0;
  while (words >> word && words_read++ < 64) {
    EpdMove* move = EPDSANDecodeFlex(word.c_str());
    if (!move) continue;
    fuzz::Check(InList(move), "the flexible reader returned a move not in the list");
    char san[epd::san_size];
    EPDSANEncode(move, san);
    fuzz::Check(std::strlen(san) < epd::san_size, "SAN text too long");
    fuzz::Check(EPDSANDecodeFlex(san) == move, "canonical SAN reads as another move");
    if (played >= 200) continue;
    EPDExecuteUpdate(move);
    played++;
    EPDGenMoves();
  }
  EPDRetractAll();
  fuzz::Check(EPDGenBasicCurrent() == start, "taking the moves back did not restore the position");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceOutput();
  EPDInit();
  fuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InScratchFolder here;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t line_end = text.find('\n');
  std::string line = text.substr(0, line_end);
  std::string rest = line_end == std::string::npos ? "" : text.substr(line_end + 1);

  if (EpdRecord* epd = EPDDecode(line.c_str())) {
    CheckCanonical(epd);
    ReadMoves(epd, rest);
    EPDRepairEPD(epd);
    EPDRetractAll();
    CheckCanonical(epd);
    EPDReleaseEPD(epd);
  }

  // The file utilities on the whole input.
  if (!fuzz::WriteFile("in.epd", data, size)) fuzz::Fail("cannot write in.epd");
  EPDNormalizeFile("in.epd", "normal.epd");
  EPDRepairFile("in.epd", "repair.epd");
  EPDPurgeOpFile("bm", "in.epd", "purge.epd");
  EpdScoreStats stats;
  EPDScoreFile("in.epd", &stats);
  return 0;
}
