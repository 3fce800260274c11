#include "services/chkerr.h"

#include <fstream>
#include <iterator>
#include <thread>

#include "runtime/dates.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/picture.h"
#include "runtime/screen.h"
#include "runtime/text_file.h"
#include "services/native.h"

namespace {

std::chrono::milliseconds g_beepPause{150};

// Text cut or blank-padded to exactly `width` characters.
std::string fixed(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// The error window: 23x48 at row 2, column 18, white on red, double frame.
constexpr int kTop = 2, kLeft = 18, kRows = 23, kCols = 48;
constexpr uint8_t kWindowAttr = 0x47;
constexpr uint8_t kBoxAttr = rt::attr(0, 7);  // black on light grey

// Block letters of STOP!, rows 4 to 8 of the window; '#' is a full block.
constexpr const char* kStopArt[5] = {
    " ###  #####  ###  ####   #",
    "#       #   #   # #   #  #",
    " ###    #   #   # ####   #",
    "    #   #   #   # #       ",
    " ###    #    ###  #      #",
};

// Positions inside the window (row, column, text), as one sentence in four lines.
struct Placed {
  int row, col;
  const char* text;
};
constexpr Placed kTexts[] = {
    {11, 4, "An unexpected error has occurred."}, {11, 39, "Write"},
    {12, 4, "down the information"}, {12, 25, "contained"}, {12, 35, "in"}, {12, 38, "the"},
    {13, 4, "box below and"}, {13, 18, "call"}, {13, 23, "your support"}, {13, 36, "person"},
    {14, 4, "as soon"}, {14, 12, "as possible."},
    {21, 9, "Press any key to exit to DOS"}, {21, 37, "..."},
};

void show(int row, int col, std::string_view text, uint8_t attr) {
  rt::screen().show(kTop + row - 1, kLeft + col - 1, text, attr);
}

void showErrorWindow(std::string_view text, std::string_view location) {
  rt::Screen& s = rt::screen();
  s.openWindow(kTop, kLeft, kRows, kCols, kWindowAttr, rt::FrameStyle::Double);
  const int artWidth = static_cast<int>(std::string_view(kStopArt[0]).size());
  const int artCol = 2 + (kCols - 2 - artWidth) / 2;
  for (int i = 0; i < 5; ++i) {
    std::string line(kStopArt[i]);
    for (char& c : line)
      if (c == '#') c = '\xDB';
    show(4 + i, artCol, line, kWindowAttr);
  }
  for (const Placed& p : kTexts) show(p.row, p.col, p.text, kWindowAttr);
  s.fill(kTop + 15, kLeft + 6, 4, 34, ' ', kBoxAttr);
  s.box(kTop + 15, kLeft + 6, 4, 34, rt::FrameStyle::Single, kBoxAttr);
  show(17, 9, fixed(text, 30), kBoxAttr);
  show(18, 9, fixed(location, 30), kBoxAttr);
  s.hideCursor();
  s.flush();
}

// A tone, a silent pause, a tone, a silent pause, a tone.
void soundAlarm() {
  rt::Screen& s = rt::screen();
  for (int tone = 0; tone < 3; ++tone) {
    if (tone > 0) std::this_thread::sleep_for(g_beepPause);
    s.beep();
  }
}

}  // namespace

void setErrorBeepPause(std::chrono::milliseconds pause) { g_beepPause = pause; }

void CHKERR(std::string_view location) {
  if (rt::errorCode() == 0) return;
  const int32_t code = rt::errorCode();
  const std::string text = rt::errorText().substr(0, 32);
  CHKERRSAVE_(location, text, code);
  // Keys typed before the window is up were meant for the screen that failed:
  // one of them must not dismiss the only screen that says where it failed.
  rt::keyboard().clearTypeAhead();
  showErrorWindow(text, location);
  soundAlarm();
  rt::keyboard().ask();
  GODOS(1);
}

void CHKERRSAVE_(std::string_view location, std::string_view text, int32_t code) {
  std::string rec;
  rec.reserve(kErrorLogRecordSize);
  rec += fixed(rt::Picture("@d8").format(static_cast<double>(rt::today())), 8);
  rec += fixed(rt::Picture("@t5").format(static_cast<double>(rt::clockTime())), 5);
  const uint16_t c = static_cast<uint16_t>(static_cast<int16_t>(code));
  rec += static_cast<char>(c & 0xFF);
  rec += static_cast<char>(c >> 8);
  rec += fixed(text, 40);
  rec += fixed(location, 15);
  // Failures are not reported: the log is best effort and the error window
  // comes next in any case.
  rt::TextFile log(kErrorLogName, kErrorLogRecordSize, rt::RecordForm::Bytes);
  log.openAppend();
  if (rt::errorCode() != 0) log.create();
  log.add(rec);
  log.close();
}

std::optional<std::vector<ErrorLogRecord>> readErrorLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() % kErrorLogRecordSize != 0) return std::nullopt;
  std::vector<ErrorLogRecord> records;
  for (size_t at = 0; at < bytes.size(); at += kErrorLogRecordSize) {
    const std::string_view r(bytes.data() + at, kErrorLogRecordSize);
    ErrorLogRecord e;
    e.date = r.substr(0, 8);
    e.time = r.substr(8, 5);
    const auto lo = static_cast<uint8_t>(r[13]), hi = static_cast<uint8_t>(r[14]);
    e.code = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    e.text = r.substr(15, 40);
    e.location = r.substr(55, 15);
    records.push_back(std::move(e));
  }
  return records;
}
