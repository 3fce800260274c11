// The viewer's file routines on a large report, against the peers that do the
// same work on this machine, side by side in one run. A statement-like report
// (vendor headings with printer-code markers, invoice lines, totals, form
// feeds, CR LF line ends) is generated in a temporary directory: 1 GB unless
// `viewer_file_bench MB` or VIEWER_BENCH_MB=MB says otherwise (it needs about
// twice that free in /tmp, for the report and its disk form). The file is read
// once first, so every run reads from the page cache. VIEWER_BENCH_QUICK=1
// measures the indexing and the search only; VIEWER_BENCH_THREADS=N caps the
// threads of the viewer's passes (1: the one-thread path).
//   index_to_end        VIEWOPEN__ and reading to past the last line (what
//                       Ctrl-PgDn does), against `wc -l`: newline counting at
//                       memchr speed (goal <= 1.0 for the whole viewer, of
//                       which this is the file part); also the first round on
//                       its own, and the threads the viewer's pass used (run
//                       under `taskset -c 0,1` for what two processors give)
//                       `less -n +G` (the peer of the whole viewer's
//                       Ctrl-PgDn) is printed beside it: it numbers no lines
//                       and seeks to the end, so it reads only the last pages
//                       (the viewer does so too: viewer_screen_bench holds
//                       its Ctrl-PgDn against the pager)
//   search_last_line    VIEWOPEN__ and VIEWSEARCH__ from the top for a text on
//                       the last line, against `grep -c -i` (goal <= 1.0) and
//                       `grep -c -F` (printed)
//   index bytes         the line index's memory per million lines
//   last_screen         the 25 lines of the last screen read again once the
//                       end is known (what Down and PgDn there cost in file
//                       reading), on the big report and on one of 1 MB: the
//                       same cost whatever the size (goal under 5 ms)
//   fixfile             FIXFILE__ of the report's disk form (NULs for codes)
//                       against `cp` of it, and against `cp` followed by
//                       `sync FILE` (FIXFILE__ makes its copy durable before it
//                       renames it over the report)
// The index and search figures come from kRounds interleaved rounds (ours,
// then each peer, in turn): `seconds NAME MEDIAN` with `spread NAME MIN MAX
// RUNS`, and `ratio NAME MEDIAN` of the rounds' pairs (measure.h). The others
// print `seconds NAME MIN MEDIAN MAX` of five runs and `ratio NAME VALUE` of
// the medians; `bytes NAME VALUE`.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "measure.h"
#include "runtime/errors.h"
#include "runtime/processors.h"
#include "viewer/markers.h"
#include "viewer/view_routines.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kRounds = 9;  // of the interleaved figures
const char* const kLastLineText = "End of statements: run 4711-ZQX";  // once, on the last line
const char* const kSearchText = "run 4711-zqx";                         // as typed: other case

struct Figures {
  double min = 0, median = 0, max = 0;
};

// Runs `once` kRuns times; each returns its seconds (or < 0 on failure).
Figures timed(const std::function<double()>& once) {
  std::vector<double> t;
  for (int i = 0; i < kRuns; ++i) {
    double s = once();
    if (s < 0) {
      std::fprintf(stderr, "viewer_file_bench: a run failed\n");
      std::exit(1);
    }
    t.push_back(s);
  }
  std::sort(t.begin(), t.end());
  return {t.front(), t[t.size() / 2], t.back()};
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "viewer_file_bench: %s failed: %s\n", what, rt::errorText().c_str());
  std::exit(1);
}

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double runTimed(const std::vector<std::string>& args) {
  auto start = Clock::now();
  // grep -c exits with 1 when it finds nothing; every run here finds its text.
  if (!bench::runQuiet(args)) return -1;
  return since(start);
}

using bench::spreadOf;

void print(const char* name, const Figures& f) {
  std::printf("seconds %s %.3f %.3f %.3f\n", name, f.min, f.median, f.max);
}

// A statement-like report of about `bytes` bytes: markers for screen output,
// 30 NULs for disk output.
void generate(const std::string& path, uint64_t bytes, bool disk) {
  std::ofstream out(path, std::ios::binary);
  auto code = [&](int k) { return disk ? std::string(viewer::kMarkerSize, '\0') : viewer::marker(k); };
  std::string page;
  uint64_t written = 0;
  char line[160];
  for (int vendor = 1; written < bytes; ++vendor) {
    page.clear();
    page += code(6) + "                              VENDOR STATEMENT" + code(7) + "\r\n";
    std::snprintf(line, sizeof line, "  Acme Industrial Supply %05d          Page %5d      Date 03/14/24\r\n",
                  vendor, vendor);
    page += line;
    page += "  1200 Harbour Road, Suite 400, Springfield IL 62701-1234     (217) 555-0142\r\n\r\n";
    page += code(10) + "  Invoice    Date       Terms   Amount      Paid        Due" + code(11) + "\r\n";
    for (int i = 0; i < 40; ++i) {
      std::snprintf(line, sizeof line, "  %08d   %02d/%02d/24  NET30   %9d.%02d  %9d.%02d  %9d.%02d\r\n",
                    vendor * 100 + i, 1 + i % 12, 1 + i % 28, 1000 + i * 37, i % 100, 400 + i, (i * 7) % 100,
                    600 + i * 36, (i * 13) % 100);
      page += line;
    }
    page += "                                          ----------  ----------  ----------\r\n";
    std::snprintf(line, sizeof line, "%43d.00\r\n\f", vendor * 3);
    page += "  " + code(6) + "Total due" + code(7) + line;
    out << page;
    written += page.size();
  }
  out << kLastLineText << "\r\n";
}

// The seconds (min, median, max over 101 tries) of reading the last 25 lines of
// the open report through VIEWREAD__, its end already known.
Figures lastScreen(int64_t lines) {
  std::vector<double> t;
  std::string buffer;
  for (int i = 0; i < 101; ++i) {
    int64_t known = lines;
    int16_t end = 1;
    auto start = Clock::now();
    for (int64_t n = std::max<int64_t>(1, lines - 24); n <= lines; ++n)
      if (VIEWREAD__(n, buffer, 1, 80, known, end) != 1) {
        std::fprintf(stderr, "viewer_file_bench: VIEWREAD__ failed\n");
        std::exit(1);
      }
    t.push_back(since(start));
  }
  std::sort(t.begin(), t.end());
  return {t.front(), t[t.size() / 2], t.back()};
}

uint64_t readAll(const std::string& path) {  // into the page cache
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buf(1 << 20);
  uint64_t n = 0;
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) n += in.gcount();
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  long mb = 1024;
  if (const char* env = std::getenv("VIEWER_BENCH_MB")) mb = std::atol(env);
  if (argc > 1) mb = std::atol(argv[1]);
  if (mb < 1) {
    std::fprintf(stderr, "usage: viewer_file_bench [MB]\n");
    return 2;
  }
  char pattern[] = "/tmp/zeph-viewer-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  // The routines take DOS names: the files are in the current directory.
  const fs::path dir = pattern;
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  const std::string report = "REPORT.TXT", disk = "DISK.TXT", work = "WORK.TXT";
  const bool quick = std::getenv("VIEWER_BENCH_QUICK") != nullptr;
  if (const char* env = std::getenv("VIEWER_BENCH_THREADS")) {
    viewer::ViewFile::Parallel parallel = viewer::ViewFile::defaultParallel();
    parallel.threads = static_cast<unsigned>(std::max(1, std::atoi(env)));
    viewer::viewedFile().setParallel(parallel);
  }
  generate(report, static_cast<uint64_t>(mb) << 20, false);
  if (!quick) generate(disk, static_cast<uint64_t>(mb) << 20, true);
  const uint64_t size = readAll(report);
  if (!quick) readAll(disk);
  std::printf("bytes report %llu\n", static_cast<unsigned long long>(size));

  // Ours and the peers in turn, round after round, each ratio of a round's
  // pair (measure.h). The first round's index is also printed on its own: a
  // viewer opened once pays then for its index's memory the first time.
  std::vector<double> index, wc, search, grepI, grepF;
  int64_t lines = 0;
  viewer::ViewFile::PassCounts counts;
  for (int round = 0; round < kRounds; ++round) {
    {
      auto start = Clock::now();
      int64_t known = 0;
      int16_t end = 0;
      std::string buffer;
      if (!VIEWOPEN__(report) || VIEWREAD__(INT64_MAX, buffer, 1, 80, known, end) != 0 || !end) fail("index");
      index.push_back(since(start));
      lines = known;
      counts = viewer::viewedFile().passCounts();
      VIEWCLOSE__();
    }
    wc.push_back(runTimed({"wc", "-l", report}));
    {
      auto start = Clock::now();
      int64_t known = 0;
      int16_t end = 0;
      if (!VIEWOPEN__(report) || VIEWSEARCH__(kSearchText, 1, known, end) != lines) fail("search");
      search.push_back(since(start));
      VIEWCLOSE__();
    }
    grepI.push_back(runTimed({"grep", "-c", "-i", kSearchText, report}));
    grepF.push_back(runTimed({"grep", "-c", "-F", "4711-ZQX", report}));
  }
  size_t indexBytes = 0;
  Figures endScreen;
  {
    int64_t known = 0;
    int16_t end = 0;
    std::string buffer;
    if (!VIEWOPEN__(report) || VIEWREAD__(INT64_MAX, buffer, 1, 80, known, end) != 0) fail("index");
    indexBytes = viewer::viewedFile().index().memoryBytes();
    endScreen = lastScreen(lines);
    VIEWCLOSE__();
  }
  Figures smallScreen;
  {
    const std::string small = "SMALL.TXT";
    generate(small, 1 << 20, false);
    int64_t known = 0;
    int16_t end = 0;
    std::string buffer;
    if (!VIEWOPEN__(small) || VIEWREAD__(INT64_MAX, buffer, 1, 80, known, end) != 0) return 1;
    smallScreen = lastScreen(known);
    VIEWCLOSE__();
  }
  // The pager in a terminal of its own (script), told to quit once it has
  // drawn the end. It numbers no lines (-n), so it never reads the whole file.
  const bool haveLess = bench::runQuiet({"sh", "-c", "command -v less && command -v script"});
  Figures less;
  if (haveLess)
    less = timed([&] {
      return runTimed({"sh", "-c", "TERM=xterm LESS= exec script -qec \"less -n -E +G $0\" /dev/null </dev/null",
                       report});
    });
  std::printf("lines report %lld\n", static_cast<long long>(lines));
  std::printf("threads viewer_pass %u (of %u usable processors)\n", counts.threads, rt::usableProcessors());
  std::printf("chunks viewer_pass %lld fallbacks %lld\n", static_cast<long long>(counts.chunks),
              static_cast<long long>(counts.fallbacks));
  bench::printFigure("seconds", "index_to_end", index);
  std::printf("seconds index_to_end_first_round %.3f\n", index.front());
  bench::printFigure("seconds", "index_to_end_wc_l", wc);
  bench::printRatio("index_to_end_vs_wc", index, wc);
  if (haveLess) {
    print("index_to_end_less_n_G", less);
    std::printf("ratio index_to_end_vs_less %.2f\n", spreadOf(index).median / less.median);
  }
  std::printf("seconds last_screen %.6f %.6f %.6f\n", endScreen.min, endScreen.median, endScreen.max);
  std::printf("seconds last_screen_1mb %.6f %.6f %.6f\n", smallScreen.min, smallScreen.median, smallScreen.max);
  std::printf("bytes index_per_million_lines %.0f\n", static_cast<double>(indexBytes) * 1e6 / static_cast<double>(lines));

  bench::printFigure("seconds", "search_last_line", search);
  bench::printFigure("seconds", "search_last_line_grep_c_i", grepI);
  bench::printFigure("seconds", "search_last_line_grep_c_F", grepF);
  bench::printRatio("search_last_line_vs_grep_i", search, grepI);
  bench::printRatio("search_last_line_vs_grep_F", search, grepF);
  if (quick) {
    std::error_code ec;
    fs::current_path(before, ec);
    fs::remove_all(dir, ec);
    return 0;
  }

  // Each run cleans a fresh copy; the copy made for FIXFILE__ is the cp run.
  Figures cp, fix;
  {
    std::vector<double> tc, tf;
    for (int i = 0; i < kRuns; ++i) {
      fs::remove(work);
      tc.push_back(runTimed({"cp", disk, work}));
      auto start = Clock::now();
      if (!FIXFILE__(work)) {
        std::fprintf(stderr, "viewer_file_bench: FIXFILE__: %s\n", rt::errorText().c_str());
        return 1;
      }
      tf.push_back(since(start));
    }
    std::sort(tc.begin(), tc.end());
    std::sort(tf.begin(), tf.end());
    cp = {tc.front(), tc[kRuns / 2], tc.back()};
    fix = {tf.front(), tf[kRuns / 2], tf.back()};
  }
  Figures cpSync = timed([&] {
    fs::remove(work);
    return runTimed({"sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", disk, work});
  });
  print("fixfile", fix);
  print("fixfile_cp", cp);
  print("fixfile_cp_sync", cpSync);
  std::printf("ratio fixfile_vs_cp %.2f\n", fix.median / cp.median);
  std::printf("ratio fixfile_vs_cp_sync %.2f\n", fix.median / cpSync.median);

  std::error_code ec;
  fs::current_path(before, ec);
  fs::remove_all(dir, ec);
  return 0;
}
