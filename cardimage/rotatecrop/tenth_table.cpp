// TenthTable, computed at compile time from its rule and its exceptions.
#include "rotatecrop/tenth_table.h"

namespace cardimage {
namespace {

constexpr TenthTableRows MakeTenthTable() {
  TenthTableRows rows{};
  for (int p = 0; p <= kTenths; ++p) {
    for (int v = 0; v < 256; ++v) {
      int share = (v + 1) * p / kTenths;
      rows.share[p][v] = share < v ? share : v;
    }
  }
  rows.share[5][255] = 127;
  rows.share[7][255] = 178;
  rows.share[9][255] = 229;
  for (int v = 222; v <= 229; ++v) rows.share[kTenths][v] = v + 1;
  return rows;
}

}  // namespace

const TenthTableRows TenthTable = MakeTenthTable();

}  // namespace cardimage
