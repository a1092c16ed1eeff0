// The unit's state codes in words, for velmora-scan's messages.
#pragma once

// The demo's words for a state code, in English ("idle", "scanning", ...),
// or "unknown state".
const char* DescribeUnitState(int state);
