// Printer-code markers: how screen output of a report stands for the printer
// codes it printed, and how printing from the viewer puts the real codes back.
//
// A marker is 30 bytes: a code number k from 1 to 19 (the 19 code fields of the
// printer record, in record order), then 29 bytes 0xFF. Only those 19 numbers
// make a marker: a 0 or a 20 followed by 0xFF bytes is text. Markers never
// overlap (their tail bytes are no code number), so a marker is recognised by
// its own 30 bytes wherever it stands. A marker cut short by the end of the
// data is no marker.
//
// MarkerReplacer carries the first bytes of a marker that a piece of the stream
// ends in over to the next piece, so a marker is replaced wherever the stream
// is cut.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace viewer {

inline constexpr size_t kMarkerSize = 30;
inline constexpr int kCodeCount = 19;
inline constexpr uint8_t kMarkerFill = 0xFF;

// The printer record: 606 bytes, code k at 36 + 30 * (k - 1), 30 bytes each.
inline constexpr size_t kPrinterRecordSize = 606;
inline constexpr size_t kFirstCodeOffset = 36;

inline bool isCodeNumber(uint8_t b) { return b >= 1 && b <= kCodeCount; }

// Whether the 30 bytes at `p` (with `left` bytes available from p) are a marker.
bool isMarker(const uint8_t* p, size_t left);

// The 30-byte marker of code k.
std::string marker(int k);

// Replaces the markers of a byte stream cut into pieces by the codes of a
// printer record.
class MarkerReplacer {
 public:
  // `record`: the 606 bytes of the printer record (the caller checks the size).
  explicit MarkerReplacer(std::string_view record) : record_(record) {}

  // Appends to `out` the piece with its markers replaced, except the bytes at its
  // end that may begin a marker: they wait for the next piece.
  void feed(std::string_view piece, std::string& out);
  // The end of the stream: what waited is appended as it is.
  void finish(std::string& out);

 private:
  std::string_view record_;
  std::string carry_;
  std::string joined_;
};

}  // namespace viewer
