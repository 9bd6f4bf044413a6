// Shared help for the EPD toolkit tests: a fixture that starts the toolkit
// afresh, setting up positions from EPD text, and scratch files.
#ifndef PELLIK_TESTS_EPD_EPD_SUPPORT_H
#define PELLIK_TESTS_EPD_EPD_SUPPORT_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/child.h"
#include "epd/epd.h"

namespace epdtest {

// Every test starts with the toolkit in its start-up state.
class EpdTest : public ::testing::Test {
 protected:
  void SetUp() override { EPDInit(); }
  void TearDown() override { EPDRetractAll(); }
};

// Makes the position of an EPD line current and lists its legal moves.
inline bool SetPosition(const std::string& text) {
  EpdRecord* epd = EPDDecode(text.c_str());
  if (epd == nullptr) return false;
  EPDRetractAll();
  EPDRealize(epd);
  EPDReleaseEPD(epd);
  EPDGenMoves();
  return true;
}

inline std::string San(const EpdMove* move) {
  char san[epd::san_size];
  EPDSANEncode(move, san);
  return san;
}

inline std::string SanStyled(const EpdMove* move, const EpdStyle& style) {
  char san[epd::san_size];
  EPDSANEncodeAux(move, san, style);
  return san;
}

// The canonical SAN of every move of the current list, in list order.
inline std::vector<std::string> LegalSans() {
  std::vector<std::string> sans;
  for (int i = 0; i < EPDFetchMoveCount(); i++) sans.push_back(San(EPDFetchMove(i)));
  return sans;
}

// The move of the current list whose canonical SAN is san, or absent.
inline EpdMove* Canonical(const std::string& san) { return EPDSANDecodeAux(san.c_str(), 1); }

// Decodes text and encodes it again; "<invalid>" when it does not decode.
inline std::string RoundTrip(const std::string& text) {
  EpdRecord* epd = EPDDecode(text.c_str());
  if (epd == nullptr) return "<invalid>";
  std::string out = EPDEncode(epd);
  EPDReleaseEPD(epd);
  return out;
}

// A scratch directory removed again at the end of the test.
class ScratchDir {
 public:
  bool ok() const { return !folder_.path().empty(); }
  std::string File(const std::string& name) const { return folder_.File(name); }

 private:
  TempFolder folder_;
};

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where the shared test data lives, or "" when it is not there.
inline std::string DataDir() {
  const char* env = std::getenv("PELLIK_DATA");
  std::string dir = env != nullptr ? env : std::string(PELLIK_SOURCE_DIR) + "/../shared/data";
  std::error_code ec;
  return std::filesystem::is_directory(dir, ec) ? dir : "";
}

}  // namespace epdtest

#endif  // PELLIK_TESTS_EPD_EPD_SUPPORT_H
