// The vendor list and labels over a small vendor file: stand-ins for the
// destination calls (a Disk file OUT.TXT, the printer codes shown as visible
// marks) and for the tag lookups (a set of tagged record numbers per table,
// with what was asked), and the output read back.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/report.h"
#include "services/globals.h"
#include "services/report_destination.h"
#include "services/tag_lookup.h"
#include "support/screen_data.h"

namespace vendor_reports_test {

struct Vendor {
  std::string code, name, address{}, city{}, state{};
  int64_t zip = 0, phone = 0;
  std::string contact{};
};

// What the stand-ins saw.
struct Seen {
  std::set<std::pair<int, int32_t>> tags{};   // (table, record number) tagged
  int opens = 0, closes = 0, openTagFiles = 0;
  std::vector<int> listed{};                      // the tables whose tags were listed
  int dialogs = 0;
  std::vector<uint8_t> cleaned{};
};
inline Seen g_seen;

inline zeph::ReportDestination diskStandIns() {
  zeph::ReportDestination d;
  d.getDevice = [](uint8_t& dest, int16_t& copies, bool) {
    ++g_seen.dialogs;
    dest = 3;
    copies = 1;
    Mem.Device = "OUT.TXT";
    return true;
  };
  d.setDest = [](uint8_t) {
    PC_.BOLDON = "[B]";
    PC_.BOLDOFF = "[/B]";
    return true;
  };
  d.cleanRpt = [](uint8_t dest) { g_seen.cleaned.push_back(dest); };
  return d;
}

inline zeph::TagLookup tagStandIns() {
  zeph::TagLookup t;
  t.open = [](int32_t& here) {
    ++g_seen.opens;
    here = g_seen.openTagFiles == 0 ? 1 : 0;
    ++g_seen.openTagFiles;
  };
  t.close = [](int32_t& here) {
    ++g_seen.closes;
    if (here) --g_seen.openTagFiles;
    here = 0;
  };
  t.tagged = [](int16_t table, int32_t pointer) { return g_seen.tags.count({table, pointer}) > 0; };
  t.list = [](int16_t table, std::vector<int32_t>& pointers) {
    g_seen.listed.push_back(table);
    for (auto it = g_seen.tags.rbegin(); it != g_seen.tags.rend(); ++it)   // not in record order
      if (it->first == table) pointers.push_back(it->second);
  };
  return t;
}

class VendorReportTest : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    g_seen = Seen{};
    zeph::setReportDestination(diskStandIns());
    zeph::setTagLookup(tagStandIns());
  }
  void TearDown() override {
    rt::endReportPass();
    zeph::setReportDestination({});
    zeph::setTagLookup({});
    ScreenDataTest::TearDown();
  }
  // Adds the vendors in one go; returns their record numbers in order.
  std::vector<int32_t> add(const std::vector<Vendor>& vendors) {
    std::vector<int32_t> pointers;
    VendorsRecord rec;
    rt::RecordFile f(data::vendorsDef(), rec);
    f.open(rt::OpenMode::Shared);
    for (const Vendor& v : vendors) {
      rec.clear();
      rec.CODE = v.code;
      rec.NAME = v.name;
      rec.ADDRESS = v.address;
      rec.CITY = v.city;
      rec.STATE = v.state;
      rec.ZIP = v.zip;
      rec.PHONE1 = v.phone;
      rec.CONTACT1 = v.contact;
      f.add();
      EXPECT_EQ(rt::errorCode(), 0) << v.code << ": " << rt::errorText();
      pointers.push_back(static_cast<int32_t>(f.pointer()));
    }
    f.close();
    return pointers;
  }
  void tag(int table, int32_t pointer) { g_seen.tags.insert({table, pointer}); }
  std::string output() const {
    std::ifstream in(std::filesystem::path(dir()) / "OUT.TXT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The output's lines: each ends at "\r\n" (left out) or after a form feed
  // (kept: it ends its line and the page).
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::string line;
    const std::string all = output();
    for (size_t i = 0; i < all.size(); ++i) {
      if (all.compare(i, 2, "\r\n") == 0) {
        out.push_back(line);
        line.clear();
        ++i;
      } else {
        line += all[i];
        if (all[i] == '\f') {
          out.push_back(line);
          line.clear();
        }
      }
    }
    if (!line.empty()) out.push_back(line);
    return out;
  }
};

}  // namespace vendor_reports_test
