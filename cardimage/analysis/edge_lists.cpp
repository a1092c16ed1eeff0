/*
 * Grows, fills and frees the point and segment arrays. Both append functions enlarge a full array
 * through GrowItems, which may move it, so pointers into the items do not outlast an append. A
 * zeroed list is a valid empty one.
 */
#include "analysis/edge_lists.h"

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>

#include "analysis/analysis_state.h"

namespace cardimage {
namespace {

// The next capacity of a full list, or 0 when it cannot grow further.
int GrownCapacity(int capacity, size_t itemBytes) {
  // Compared before adding, because the signed sum could overflow.
  if (capacity > INT_MAX - kListGrowth) return 0;
  int grown = capacity + kListGrowth;
  if (static_cast<size_t>(grown) > SIZE_MAX / itemBytes) return 0;
  return grown;
}

template <class Item>
bool GrowItems(Item*& items, int& capacity) {
  int grown = GrownCapacity(capacity, sizeof(Item));
  if (grown == 0) return false;
  // The result stays apart from items until checked: a failed realloc leaves the old block
  // allocated and still owned by the list. With null items it allocates the first block, so
  // capacity goes from 0 to 1000, then 2000.
  void* moved = realloc(items, static_cast<size_t>(grown) * sizeof(Item));
  if (moved == nullptr) {
    ++analysisState.allocationsRefused;
    return false;
  }
  items = static_cast<Item*>(moved);
  capacity = grown;
  return true;
}

}  // namespace

int AppendPoint(PointList& list, int x, int y) {
  if (list.count >= list.capacity && !GrowItems(list.items, list.capacity)) return 0;
  list.items[list.count].x = x;
  list.items[list.count].y = y;
  ++list.count;
  return 1;
}

int AppendSegment(SegmentList& list, const EdgeSegment& segment) {
  if (list.count >= list.capacity && !GrowItems(list.items, list.capacity)) return 0;
  EdgeSegment& item = list.items[list.count];
  item.pointCount = segment.pointCount;
  item.countAtAppend = segment.pointCount;
  item.accepted = 0;
  item.meanX = segment.meanX;
  item.meanY = segment.meanY;
  item.points = segment.points;
  ++list.count;
  return 1;
}

int SumPointCounts(const SegmentList& list) {
  // Summed in 64 bits so that a large total is capped at INT_MAX instead of overflowing.
  int64_t total = 0;
  for (int i = 0; i < list.count; ++i) total += list.items[i].pointCount;
  return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

void FreePointList(PointList& list) {
  free(list.items);
  list.items = nullptr;
  list.count = 0;
  list.capacity = 0;
}

void FreeSegmentList(SegmentList& list) {
  free(list.items);
  list.items = nullptr;
  list.count = 0;
  list.capacity = 0;
  list.pointTotal = 0;
}

}  // namespace cardimage
