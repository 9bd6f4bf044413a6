// The EPD command bridge.  Ten commands, all beginning with "epd", repair,
// normalise, filter and score EPD files through the toolkit, and "epdpfga"
// runs the engine's search on every record of a file and writes the record
// back with the results as operations.
#include "epd/epdglue.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <string>

#include "board/board.h"
#include "common/game.h"
#include "common/wholefile.h"
#include "epd/epd.h"

namespace {

enum EgCommand { eg_bfix, eg_help, eg_noop, eg_pfdn, eg_pfdr, eg_pfga, eg_pfop, eg_scor, eg_show, eg_test };

struct EgEntry {
  const char* name;
  int tokens;
  const char* help;
};

constexpr EgEntry eg_table[eg_command_count] = {
    {"epdbfix", 3, "Fix <file1> data for Bookup input <file2>"},
    {"epdhelp", 1, "Display EPD glue command descriptions"},
    {"epdnoop", 1, "No operation"},
    {"epdpfdn", 3, "Normalize EPD data from <file1> to <file2>"},
    {"epdpfdr", 3, "Repair EPD data from <file1> to <file2>"},
    {"epdpfga", 3, "Analyze EPD data from <file1> to <file2>"},
    {"epdpfop", 4, "Purge EPD <opcode> from <file1> to <file2>"},
    {"epdscor", 2, "Score benchmark EPD results from <file>"},
    {"epdshow", 1, "Show EPD four fields for the current position"},
    {"epdtest", 1, "EPD glue developer testing"},
};

// Engine piece codes by toolkit colour-piece (0-11, then vacant).
constexpr int eg_engine_code[13] = {pawn,    knight,  bishop, rook,   queen, king, -pawn,
                                    -knight, -bishop, -rook,  -queen, -king, empty};

// Every message is formatted into one buffer and printed from it.
char tbufv[1024];

__attribute__((format(printf, 1, 2))) void EGPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(tbufv, sizeof tbufv, format, args);
  va_end(args);
  std::printf("%s", tbufv);
}

int EGLocateCommand(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < eg_command_count; i++)
    if (egcommstrv[i] != nullptr && std::strcmp(egcommstrv[i], name) == 0) return i;
  return -1;
}

// A command that reads one file and writes another must not be given one
// file for both: opening the output empties it before a line is read.  Says
// so and returns true when that is the case.
bool EGWritesOverInput(EgCommand command, const std::string (&parm)[4]) {
  const std::string* in = nullptr;
  const std::string* out = nullptr;
  switch (command) {
    case eg_bfix:
    case eg_pfdn:
    case eg_pfdr:
    case eg_pfga:
      in = &parm[1];
      out = &parm[2];
      break;
    case eg_pfop:
      in = &parm[2];
      out = &parm[3];
      break;
    default: return false;
  }
  if (!EPDSameFile(in->c_str(), out->c_str())) return false;
  EGPrint("Can't use %s as both input and output\n", out->c_str());
  return true;
}

}  // namespace

// Opens the two files of a command that reports them itself; the output is
// written whole or not at all (EGCloseFiles).
bool EGOpenFiles(const std::string& file1, const std::string& file2, std::FILE*& in, std::FILE*& out) {
  in = EPDOpenInput(file1.c_str());
  if (in == nullptr) {
    EGPrint("Can't open %s for reading\n", file1.c_str());
    return false;
  }
  out = WholeFileOpen(file2.c_str());
  if (out == nullptr) {
    if (!whole_file_reason[0]) EGPrint("Can't open %s for writing\n", file2.c_str());
    std::fclose(in);
    return false;
  }
  return true;
}

int EGCloseFiles(const std::string& file2, std::FILE* in, std::FILE* out, int ok) {
  if (std::ferror(in)) ok = 0;
  std::fclose(in);
  if (!ok) {
    WholeFileAbandon(out);
    return 0;
  }
  if (!WholeFileCommit(out)) {
    EGPrint("Can't write %s\n", file2.c_str());
    return 0;
  }
  return 1;
}

namespace {

// epdbfix: the four fields with only the ce and pv operations.
int EGProcessBFIX(const std::string& file1, const std::string& file2) {
  std::FILE *in, *out;
  if (!EGOpenFiles(file1, file2, in, out)) return 0;
  int ok = 1;
  std::string line;
  for (int got; (got = EPDReadLine(in, line)) != 0;) {
    EpdRecord* epd = got > 0 ? EPDDecode(line.c_str()) : nullptr;
    if (epd == nullptr) {
      ok = 0;
      break;
    }
    EpdRecord* fixed = EPDCloneEPDBase(epd);
    for (const char* opcode : {"ce", "pv"})
      if (const EopRecord* eop = EPDLocateEOP(epd, opcode)) EPDAppendEOP(fixed, EPDCloneEOP(eop));
    std::fprintf(out, "%s\n", EPDEncode(fixed).c_str());
    EPDReleaseEPD(fixed);
    EPDReleaseEPD(epd);
  }
  return EGCloseFiles(file2, in, out, ok);
}

int EGProcessHELP() {
  EGPrint("Available EPD glue command list\n");
  EGPrint("%s\n", std::string(31, '-').c_str());
  for (int i = 0; i < eg_command_count; i++) EGPrint("%s: %s\n", egcommstrv[i], eghelpstrv[i]);
  return 1;
}

// One group of the score report: the acn and acs sums and their means.
void EGPrintScoreGroup(const char* name, const EpdScoreStats& stats, long count, long acn, long acs) {
  if (stats.acn_valid) EGPrint("%s acn: %ld   mean %s acn: %ld\n", name, acn, name, acn / count);
  if (stats.acs_valid) EGPrint("%s acs: %ld   mean %s acs: %ld\n", name, acs, name, acs / count);
  if (stats.acn_valid && stats.acs_valid && acs != 0)
    EGPrint("%s mean node frequency: %ld Hz\n", name, acn / acs);
}

int EGProcessSCOR(const std::string& file) {
  EpdScoreStats stats;
  if (!EPDScoreFile(file.c_str(), &stats)) return 0;
  EGPrint("total: %ld\n", stats.total_count);
  if (stats.total_count == 0) return 1;
  EGPrintScoreGroup("total", stats, stats.total_count, stats.total_acn, stats.total_acs);
  EGPrint("solve: %ld\n", stats.solve_count);
  if (stats.solve_count != 0)
    EGPrintScoreGroup("solve", stats, stats.solve_count, stats.solve_acn, stats.solve_acs);
  EGPrint("unsol: %ld\n", stats.unsol_count);
  if (stats.unsol_count != 0)
    EGPrintScoreGroup("unsol", stats, stats.unsol_count, stats.unsol_acn, stats.unsol_acs);
  return 1;
}

// epdshow: the engine's game position as the four EPD fields.
int EGProcessSHOW() {
  const BoardState& p = position[0];
  std::int16_t rb[64];
  for (int sq = 0; sq < 64; sq++) {
    rb[sq] = epd::cp_v0;
    for (std::int16_t cp = 0; cp <= epd::cp_bk; cp++)
      if (eg_engine_code[cp] == p.board[sq]) rb[sq] = cp;
  }
  const std::int16_t actc = wtm ? epd::c_w : epd::c_b;
  const auto cast = static_cast<std::int16_t>((p.w_castle & 1) | (p.w_castle & 2) | 4 * (p.b_castle & 1) |
                                              4 * (p.b_castle & 2));
  std::int16_t epsq = epd::sq_nil;
  if (p.enpassant_target != 0)
    for (int sq = 0; sq < 64; sq++)
      if (set_mask[sq] == p.enpassant_target) epsq = static_cast<std::int16_t>(sq);
  EPDSetCurrentPosition(rb, actc, cast, epsq);
  EGPrint("%s\n", EPDGenBasicCurrent().c_str());
  return 1;
}

}  // namespace

// The analysis command lives in epdpfga.cpp.
int EGProcessPFGA(const std::string& file1, const std::string& file2);

void EGInit() {
  EPDInit();
  for (int i = 0; i < eg_command_count; i++) {
    egcommstrv[i] = eg_table[i].name;
    eghelpstrv[i] = eg_table[i].help;
    egparmcountv[i] = eg_table[i].tokens;
  }
}

void EGTerm() { EPDTerm(); }

int EGCommandCheck(const char* text) {
  EPDTokenize(text);
  return EGLocateCommand(EPDTokenFetch(0)) >= 0;
}

int EGCommandParmCount(const char* name) {
  const int index = EGLocateCommand(name);
  return index >= 0 ? egparmcountv[index] : 0;
}

int EGCommand(const char* line) {
  // Step 1: the command word.  The tokens are copied, because a search run
  // by a command tokenizes every line typed meanwhile.
  EPDTokenize(line);
  const int count = EPDTokenCount();
  whole_file_reason[0] = 0;
  const int index = EGLocateCommand(EPDTokenFetch(0));
  if (index < 0) {
    EGPrint("EG fault: can't locate valid EG command\n");
    return 0;
  }
  std::string parm[4];
  for (int i = 1; i < count && i < 4; i++) parm[i] = EPDTokenFetch(i);
  // Step 2: the parameter count.
  int result = 1;
  if (index != eg_noop && index != eg_test && count != egparmcountv[index]) {
    switch (egparmcountv[index]) {
      case 1: EGPrint("This command takes no parameters\n"); break;
      case 2: EGPrint("This command takes one parameter\n"); break;
      case 3: EGPrint("This command takes two parameters\n"); break;
      default: EGPrint("This command takes three parameters\n"); break;
    }
    result = 0;
  } else if (EGWritesOverInput(static_cast<EgCommand>(index), parm)) {
    result = 0;
  } else {
    // Step 3: the command itself.
    switch (index) {
      case eg_bfix: result = EGProcessBFIX(parm[1], parm[2]); break;
      case eg_help: result = EGProcessHELP(); break;
      case eg_noop: result = 1; break;
      case eg_pfdn: result = EPDNormalizeFile(parm[1].c_str(), parm[2].c_str()); break;
      case eg_pfdr: result = EPDRepairFile(parm[1].c_str(), parm[2].c_str()); break;
      case eg_pfga: result = EGProcessPFGA(parm[1], parm[2]); break;
      case eg_pfop: result = EPDPurgeOpFile(parm[1].c_str(), parm[2].c_str(), parm[3].c_str()); break;
      case eg_scor: result = EGProcessSCOR(parm[1]); break;
      case eg_show: result = EGProcessSHOW(); break;
      default:
        EGPrint("This command is not yet implemented\n");
        result = 0;
        break;
    }
  }
  // An output file that may not be replaced says why.
  if (!result && whole_file_reason[0]) EGPrint("%s\n", whole_file_reason);
  if (!result) EGPrint("EG fault: a problem occurred during %s processing\n", egcommstrv[index]);
  return result;
}

long EGEvaluationToCE(int value) {
  if (value > 64000) return 32768 - ((65536 - value) & ~1);
  if (value < -64000) return ((value + 65536) & ~1) - 32767;
  return value / 10;
}
