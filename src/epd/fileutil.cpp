// File services of the toolkit: each reads an EPD file line by line and
// stops with failure at the first line that is not valid EPD (or is too
// long to be one, or cannot be read).  The output is written whole or not
// at all: a run that fails leaves the output file as it was.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "common/wholefile.h"
#include "epd/epd.h"

using namespace epd;

int EPDReadLine(std::FILE* fp, std::string& line) {
  line.clear();
  int c = std::getc(fp);
  if (c == EOF) return 0;
  bool nul = false;
  while (c != EOF) {
    if (static_cast<int>(line.size()) >= line_limit) return -1;
    if (c == '\0') nul = true;
    line += static_cast<char>(c);
    if (c == '\n') break;
    c = std::getc(fp);
  }
  return nul ? -1 : 1;
}

std::FILE* EPDOpenInput(const char* file) {
  std::FILE* in = std::fopen(file, "r");
  struct stat status;
  // A folder opens, but holds no lines: it is no input.
  if (in != nullptr && (fstat(fileno(in), &status) != 0 || S_ISDIR(status.st_mode))) {
    std::fclose(in);
    return nullptr;
  }
  return in;
}

int EPDSameFile(const char* file1, const char* file2) {
  struct stat a, b;
  if (stat(file1, &a) != 0 || stat(file2, &b) != 0) return 0;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino ? 1 : 0;
}

// The shared loop of the two-file routines: every record of file1 goes
// through rewrite and is written to file2 in canonical form.
template <typename Rewrite>
static int RewriteFile(const char* file1, const char* file2, Rewrite rewrite) {
  if (EPDSameFile(file1, file2)) return 0;
  std::FILE* in = EPDOpenInput(file1);
  if (in == nullptr) return 0;
  std::FILE* out = WholeFileOpen(file2);
  if (out == nullptr) {
    std::fclose(in);
    return 0;
  }
  int ok = 1;
  std::string line;
  for (;;) {
    const int got = EPDReadLine(in, line);
    if (got == 0) break;
    EpdRecord* epd = got > 0 ? EPDDecode(line.c_str()) : nullptr;
    if (epd == nullptr) {
      ok = 0;
      break;
    }
    rewrite(epd);
    std::fprintf(out, "%s\n", EPDEncode(epd).c_str());
    EPDReleaseEPD(epd);
  }
  if (std::ferror(in)) ok = 0;
  std::fclose(in);
  if (ok)
    ok = WholeFileCommit(out);
  else
    WholeFileAbandon(out);
  return ok;
}

int EPDNormalizeFile(const char* file1, const char* file2) {
  return RewriteFile(file1, file2, [](EpdRecord* epd) { EPDNormalize(epd); });
}

int EPDRepairFile(const char* file1, const char* file2) {
  return RewriteFile(file1, file2, [](EpdRecord* epd) { EPDRepairEPD(epd); });
}

int EPDPurgeOpFile(const char* opcode, const char* file1, const char* file2) {
  return RewriteFile(file1, file2, [opcode](EpdRecord* epd) {
    EPDDropIfLocEOP(epd, opcode);
    EPDNormalize(epd);
  });
}

// The text of the first operand of an operation, or absent.
static const char* FirstOperand(const EopRecord* eop) {
  if (eop == nullptr || eop->head_eov == nullptr) return nullptr;
  return eop->head_eov->eov_text;
}

int EPDScoreFile(const char* file, EpdScoreStats* stats) {
  // Step 1: fresh statistics.
  *stats = {};
  stats->acn_valid = 1;
  stats->acs_valid = 1;
  std::FILE* in = EPDOpenInput(file);
  if (in == nullptr) return 0;
  int ok = 1;
  std::string line;
  for (;;) {
    const int got = EPDReadLine(in, line);
    if (got == 0) break;
    // Step 2: the record and the operations that matter.
    EpdRecord* epd = got > 0 ? EPDDecode(line.c_str()) : nullptr;
    if (epd == nullptr) {
      ok = 0;
      break;
    }
    const EopRecord* am = EPDLocateEOP(epd, "am");
    const EopRecord* bm = EPDLocateEOP(epd, "bm");
    const EopRecord* acn = EPDLocateEOP(epd, "acn");
    const EopRecord* acs = EPDLocateEOP(epd, "acs");
    // Step 3: only records with a target and a result count.
    const char* result = FirstOperand(EPDLocateEOP(epd, "pv"));
    if (result == nullptr) result = FirstOperand(EPDLocateEOP(epd, "pm"));
    if (result == nullptr) result = FirstOperand(EPDLocateEOP(epd, "sv"));
    if (result == nullptr) result = FirstOperand(EPDLocateEOP(epd, "sm"));
    if ((am != nullptr || bm != nullptr) && result != nullptr) {
      // Step 4: solved means the result avoids every am and hits a bm.
      const bool avoided = am == nullptr || am->head_eov == nullptr || EPDLocateEOV(am, result) == nullptr;
      const bool hit = bm == nullptr || EPDLocateEOV(bm, result) != nullptr;
      const bool solved = avoided && hit;
      // Step 5: the sums stay valid only while every record has them.
      const char* nodes = FirstOperand(acn);
      const char* seconds = FirstOperand(acs);
      if (nodes == nullptr) stats->acn_valid = 0;
      if (seconds == nullptr) stats->acs_valid = 0;
      // Step 6: count and sum.
      stats->total_count++;
      if (stats->acn_valid) {
        const long value = std::atoi(nodes);
        stats->total_acn += value;
        (solved ? stats->solve_acn : stats->unsol_acn) += value;
      }
      if (stats->acs_valid) {
        const long value = std::atoi(seconds);
        stats->total_acs += value;
        (solved ? stats->solve_acs : stats->unsol_acs) += value;
      }
      (solved ? stats->solve_count : stats->unsol_count)++;
    }
    EPDReleaseEPD(epd);
  }
  // Step 7: the whole file was read.
  if (std::ferror(in)) ok = 0;
  std::fclose(in);
  return ok;
}
