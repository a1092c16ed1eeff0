// The unit's status: one 8-byte reply read from pipe 2, decoded into the
// shared DeviceStatus record (state code, then seven condition flags).
#pragma once

#include <cstdint>

#include "VelmoraDll.h"

namespace device {

constexpr int kStatusReplyBytes = 8;
constexpr int kStatusBufferBytes = 12;  // the reply buffer, zeroed before each read

// Byte 6 bit 0 of a status reply: a picture reply waits on pipe 3.
constexpr int kReadyByte = 6;
constexpr std::uint8_t kReadyBit = 0x01;

// Known state codes (others are passed on unchanged).
constexpr std::int32_t kStateIdle = 0;
constexpr std::int32_t kStateError = 240;

// Fills all eight fields from the first two bytes of a reply.
void DecodeStatusReply(const std::uint8_t* reply, DeviceStatus* status);

// Reads one status reply and decodes it into *status. False (and *status
// untouched) when no reply arrived. The caller holds the library's lock.
bool QueryStatusLocked(DeviceStatus* status);

// The state code in words ("idle", "scanning", ..., "unknown state").
const char* DescribeUnitState(std::int32_t state);

// The flags set, in words, jam and cover first ("card jammed, scan cover
// raised"), or "no flags".
constexpr int kStatusFlagsTextBytes = 160;
void DescribeStatusFlags(const DeviceStatus& status, char (&text)[kStatusFlagsTextBytes]);

// Notes VELMORA_ERROR_NOT_IDLE with the state and the flags.
void NoteNotIdle(const DeviceStatus& status);

}  // namespace device
