/*
 * Turns calendar dates into day numbers and back by shifting the day count of std::chrono, which
 * starts at 1970-01-01, to one where 1801-01-01 is day 1. The ISO functions add the checks that
 * dayNumber and civilDate leave to their callers.
 */
#include "runtime/dates.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace rt {
namespace {
using namespace std::chrono;
// Day 1 = 1801-01-01, so day 0 is 1800-12-31.
const int64_t kEpochOffset =
    sys_days{year{1800} / December / 31}.time_since_epoch().count();

std::tm localNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

int64_t dayNumber(int y, int m, int d) {
  // The offset is negative, so subtracting it adds: 1970-01-01 is 0 + 61727. A day past the
  // month's end runs on, 2023-02-30 becoming 2 March.
  auto days = sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
  return days.time_since_epoch().count() - kEpochOffset;
}

CivilDate civilDate(int64_t n) {
  year_month_day ymd{sys_days{days{n + kEpochOffset}}};
  return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}

bool isValidDate(int y, int m, int d) {
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || y > 9999) return false;
  return year_month_day{year{y} / month{unsigned(m)} / day{unsigned(d)}}.ok();
}

int64_t today() {
  std::tm tm = localNow();
  return dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

int64_t clockTime() {
  std::tm tm = localNow();
  // Whole seconds only: midnight gives 1, 23:59:59 gives 8639901.
  return (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * 100 + 1;
}

std::optional<int64_t> parseIsoDate(const std::string& text) {
  int y, m, d;
  char tail;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // A fourth match means text was left after the day, as in "2024-05-1x".
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
  if (!isValidDate(y, m, d)) return std::nullopt;
  int64_t n = dayNumber(y, m, d);
  // Real dates before 1801 end here; 1800-12-31 would be 0, which means no date.
  if (n < 1) return std::nullopt;
  return n;
}

std::string isoDate(int64_t n) {
  if (n <= 0 || n > kLastDayNumber) return "";
  CivilDate c = civilDate(n);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
  return buf;
}

}  // namespace rt
