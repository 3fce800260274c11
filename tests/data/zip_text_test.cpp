// ZIP codes as cards and labels print them.
#include "data/zip_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ZipText, KeepsLeadingZerosAndDropsAnEmptyExtension) {
  struct Case { int64_t stored; const char* shown; };
  const Case cases[] = {
      {21340000, "02134"},        // a five-digit ZIP with a leading zero
      {21345678, "02134-5678"},
      {900100001, "90010-0001"},
      {123, "00000-0123"},        // an extension alone is still shown, not taken for a ZIP
      {0, ""},                    // no ZIP
      {999999999, "99999-9999"},
      {1000000000, "*****-****"}, // more than nine digits: never a different code
      {-21340000, "*****-****"},
  };
  for (const Case& c : cases) EXPECT_EQ(data::zipText(c.stored), c.shown) << c.stored;
}

}  // namespace
