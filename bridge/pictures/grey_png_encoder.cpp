// EncodeGreyPng (grey_picture.h): signature, IHDR (8-bit greyscale), one
// IDAT of a zlib stream of stored blocks over the rows (each after its
// filter byte 0), IEND; CRC-32 over each chunk's type and data, Adler-32
// over the uncompressed rows.
#include <array>
#include <cstddef>

#include "pictures/grey_picture.h"

namespace bridge {
namespace {

constexpr std::size_t kStoredBlockBytes = 65535;  // the most one stored deflate block holds

const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  return table;
}

std::uint32_t Crc32(const std::string& bytes, std::size_t from) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i)
    c = CrcTable()[(c ^ static_cast<std::uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void PutU32BigEndian(std::string* out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) *out += static_cast<char>(value >> shift & 0xFF);
}

void PutChunk(std::string* png, const char* type, const std::string& data) {
  PutU32BigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = png->size();
  *png += type;
  *png += data;
  PutU32BigEndian(png, Crc32(*png, typeAt));
}

std::string ZlibStored(const std::string& raw) {
  std::string stream = "\x78\x01";  // deflate, 32 KiB window, no preset dictionary
  std::size_t at = 0;
  do {
    const std::size_t length = raw.size() - at < kStoredBlockBytes ? raw.size() - at : kStoredBlockBytes;
    const bool last = at + length == raw.size();
    stream += static_cast<char>(last ? 1 : 0);
    stream += static_cast<char>(length & 0xFF);
    stream += static_cast<char>(length >> 8);
    stream += static_cast<char>(~length & 0xFF);
    stream += static_cast<char>((~length >> 8) & 0xFF);
    stream.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (const char c : raw) {
    a = (a + static_cast<std::uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  PutU32BigEndian(&stream, b << 16 | a);
  return stream;
}

}  // namespace

std::string EncodeGreyPng(const GreyPicture& picture) {
  std::string header;
  PutU32BigEndian(&header, picture.width);
  PutU32BigEndian(&header, picture.height);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8 bits, greyscale, deflate, filters, no interlace
  std::string raw;
  raw.reserve((std::size_t{picture.width} + 1) * picture.height);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(&picture.pixels[std::size_t{y} * picture.width]), picture.width);
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(&png, "IHDR", header);
  PutChunk(&png, "IDAT", ZlibStored(raw));
  PutChunk(&png, "IEND", std::string());
  return png;
}

}  // namespace bridge
