// The wire protocol between the Linux stand-in for the still-image driver
// (platform/posix) and a unit that serves it (velmora-unitsim). Both sides
// include this header, so they cannot drift apart.
//
// Where: one Unix-domain stream socket per device character, named
// "unit-XX.sock" in the per-user runtime folder (posix/runtime_folder.h),
// XX being the character's code in two hex digits ('0' -> "unit-30.sock").
//
// Connection = one open device or pipe name. The client connects and
// sends OPEN naming the endpoint; the unit answers OPEN_REPLY. Any result
// but kOpenAccepted fails the open (kOpenBusy: the name is already open,
// share mode 0; kOpenAbsent: no such endpoint, or the unit is unplugged).
// Closing the connection closes the name.
//
// Transfers: the host starts every transfer, as on USB.
//   OUT     one write; payload = the bytes written (at most kMaxOutBytes).
//           The unit answers OUT_REPLY, payload = u32 bytes accepted.
//   IN      one read; payload = u32 bytes asked for. The unit answers
//           IN_REPLY with what it delivers at that moment: between 0 and
//           the count asked for.
// A reply's result byte is kTransferDone or kTransferFailed; a failed
// transfer carries no payload. A unit that drops the connection (unplugged,
// gone) makes every later transfer on it fail.
//
// Frame = 8-byte header, then the payload:
//   byte 0     frame type (FrameType)
//   byte 1     result (replies; 0 in requests)
//   bytes 2-3  zero
//   bytes 4-7  payload length, u32, low byte first
// All integers are little-endian. A frame that breaks these rules (unknown
// type, wrong payload size, IN_REPLY longer than asked) ends the
// connection.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {
namespace stillimage {

constexpr std::uint8_t kProtocolVersion = 1;
constexpr std::size_t kFrameHeaderBytes = 8;
constexpr std::uint32_t kMaxOutBytes = 1u << 20;  // bytes in one write; larger writes fail
constexpr std::size_t kOpenPayloadBytes = 2;      // version, endpoint
constexpr std::size_t kCountPayloadBytes = 4;     // u32 count of IN and OUT_REPLY

enum class FrameType : std::uint8_t {
  kOpen = 1,
  kOpenReply = 2,
  kOut = 3,
  kOutReply = 4,
  kIn = 5,
  kInReply = 6,
};

// OPEN_REPLY results.
constexpr std::uint8_t kOpenAccepted = 0;
constexpr std::uint8_t kOpenBusy = 1;
constexpr std::uint8_t kOpenAbsent = 2;

// OUT_REPLY / IN_REPLY results.
constexpr std::uint8_t kTransferDone = 0;
constexpr std::uint8_t kTransferFailed = 1;

// Endpoint byte of OPEN: 0 for the device itself, else the pipe character
// ('1', '2', '3').
constexpr std::uint8_t kDeviceEndpoint = 0;

struct FrameHeader {
  FrameType type;
  std::uint8_t result;
  std::uint32_t payloadBytes;
};

inline void PutU32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
  out[2] = static_cast<std::uint8_t>(value >> 16);
  out[3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint32_t GetU32(const std::uint8_t* in) {
  return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
         static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

inline void EncodeFrameHeader(const FrameHeader& header, std::uint8_t out[kFrameHeaderBytes]) {
  out[0] = static_cast<std::uint8_t>(header.type);
  out[1] = header.result;
  out[2] = 0;
  out[3] = 0;
  PutU32(out + 4, header.payloadBytes);
}

// False when the bytes are not a header of a known frame type.
inline bool DecodeFrameHeader(const std::uint8_t in[kFrameHeaderBytes], FrameHeader* header) {
  if (in[0] < static_cast<std::uint8_t>(FrameType::kOpen) ||
      in[0] > static_cast<std::uint8_t>(FrameType::kInReply) || in[2] != 0 || in[3] != 0) {
    return false;
  }
  header->type = static_cast<FrameType>(in[0]);
  header->result = in[1];
  header->payloadBytes = GetU32(in + 4);
  return true;
}

// The driver's names: "\\.\Usbscan" + device character for the device,
// followed by a backslash and the pipe character for a pipe.
constexpr char kDriverNamePrefix[] = "\\\\.\\Usbscan";
constexpr std::size_t kDriverNamePrefixLength = sizeof(kDriverNamePrefix) - 1;  // 11

struct DriverName {
  char deviceCharacter;
  std::uint8_t endpoint;  // kDeviceEndpoint or the pipe character
};

// Parses a device or pipe name; false for any other name. The prefix is
// matched without regard to case, as Windows matches device names.
inline bool ParseDriverName(const char* name, DriverName* parsed) {
  if (name == nullptr) return false;
  for (std::size_t i = 0; i < kDriverNamePrefixLength; ++i) {
    char c = name[i];
    char p = kDriverNamePrefix[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (p >= 'A' && p <= 'Z') p = static_cast<char>(p - 'A' + 'a');
    if (c != p) return false;  // also stops at the name's terminating zero
  }
  const char* rest = name + kDriverNamePrefixLength;
  if (rest[0] == '\0') return false;
  parsed->deviceCharacter = rest[0];
  if (rest[1] == '\0') {
    parsed->endpoint = kDeviceEndpoint;
    return true;
  }
  if (rest[1] != '\\' || rest[2] == '\0' || rest[3] != '\0') return false;
  parsed->endpoint = static_cast<std::uint8_t>(rest[2]);
  return parsed->endpoint != kDeviceEndpoint;
}

}  // namespace stillimage
}  // namespace platform
