// TIFF reading and writing through libtiff (see tiff_files.h). The reader
// hands libtiff the bytes in memory through TIFFClientOpen; libtiff's
// messages go into the caller's text, never to the terminal.
#include "tiff_files.h"

#include "file_errors.h"

#ifdef PICTUREFILES_HAVE_TIFF
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include <tiffio.h>
#endif

namespace picturefiles {

#ifndef PICTUREFILES_HAVE_TIFF

// Turns TIFF bytes into a list of bottom-up pictures, one a page, and writes one picture as a
// single-page LZW file; without libtiff both calls refuse with a fixed message. Reading goes
// through callbacks over the caller's bytes, page by page, with plain grey pages taken by scanline
// and the rest through libtiff's RGBA conversion. Both directions install the message handlers and
// clear the thread's message buffer first, because later error texts are built from that buffer.
// The handlers themselves are set for the whole process.
bool TiffSupported() { return false; }

bool DecodeTiff(const std::vector<std::uint8_t>&, const ReadRules&, std::vector<Picture>&,
                std::string& error) {
  error = "TIFF files are not supported by this build";
  return false;
}

bool WriteTiffFile(const Picture&, const std::string&, std::string& error) {
  error = "TIFF files are not supported by this build";
  return false;
}

#else

namespace {

// A file may hold exactly this many pages; one more fails the whole read.
constexpr int kMaxPages = 1000;

// The last message libtiff gave on this thread.
thread_local char tiffMessage[256];

// Runs inside libtiff, so it only stores the text. Both prints are bounded, and a long message is
// cut to 199 characters before the module name is put in front.
void KeepMessage(const char* module, const char* format, va_list arguments) {
  char text[200];
  std::vsnprintf(text, sizeof text, format, arguments);
  std::snprintf(tiffMessage, sizeof tiffMessage, "%s%s%s", module ? module : "", module ? ": " : "", text);
}

void IgnoreMessage(const char*, const char*, va_list) {}

// The handle libtiff passes back to the callbacks; it borrows the vector, which must stay
// unchanged until TIFFClose.
struct MemoryFile {
  const std::vector<std::uint8_t>* bytes;
  toff_t at;
};

tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t count) {
  MemoryFile* file = static_cast<MemoryFile*>(handle);
  const toff_t size = file->bytes->size();
  // A seek may have set at beyond the end; returning 0 here also keeps size - at below from
  // wrapping.
  if (count < 0 || file->at >= size) return 0;
  const toff_t take =
      static_cast<toff_t>(count) < size - file->at ? static_cast<toff_t>(count) : size - file->at;
  std::memcpy(buffer, file->bytes->data() + file->at, static_cast<std::size_t>(take));
  file->at += take;
  return static_cast<tmsize_t>(take);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
  MemoryFile* file = static_cast<MemoryFile*>(handle);
  // Any whence other than SEEK_CUR and SEEK_END counts from the start. toff_t is unsigned, so a
  // negative offset arrives as a huge value and the wrapping addition still moves back.
  const toff_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? file->bytes->size() : 0;
  file->at = base + offset;
  return file->at;
}

// Nothing to release: the bytes belong to DecodeTiff's caller.
int CloseMemory(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes->size(); }

double ResolutionToPixelsPerMetre(TIFF* tiff, ttag_t tag) {
  float value = 0;
  std::uint16_t unit = RESUNIT_INCH;
  // Written as !(value > 0) so that a NaN is refused along with zero and negative values.
  if (TIFFGetField(tiff, tag, &value) != 1 || !(value > 0)) return 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  // 300 an inch gives 300 / 0.0254 = 11811.02 a metre. A file without the unit tag counts as
  // inches; one that says it has no unit gives 0.
  if (unit == RESUNIT_INCH) return value / kMetresPerInch;
  if (unit == RESUNIT_CENTIMETER) return value * 100.0;
  return 0;
}

// A bilevel or 8-bit grey page, read by its scanlines.
bool ReadGreyPage(TIFF* tiff, int bitCount, bool whiteIsZero, Picture& page) {
  std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
  // A bilevel row takes whole bytes, rounded up: 10 pixels need 2.
  const std::size_t rowBytes = bitCount == 1 ? (static_cast<std::size_t>(page.width) + 7) / 8 : page.width;
  // The loop below reads rowBytes from line, so a shorter libtiff scanline must be refused first.
  if (line.size() < rowBytes) return false;
  for (int y = 0; y < page.height; ++y) {
    if (TIFFReadScanline(tiff, line.data(), static_cast<std::uint32_t>(y), 0) != 1) return false;
    std::uint8_t* to = &page.pixels[static_cast<std::size_t>(page.height - 1 - y) * page.stride];
    for (std::size_t i = 0; i < rowBytes; ++i)
      to[i] = whiteIsZero ? static_cast<std::uint8_t>(~line[i]) : line[i];
  }
  // Inverting a white-is-zero row turns its zero padding bits into ones, so they are cleared
  // afterwards. Width 10 uses 2 bits of its last byte, and 0xFF << 6 keeps 0xC0.
  if (bitCount == 1 && page.width % 8 != 0) {
    // Bits past the last pixel stay 0, as a bilevel picture's padding.
    const std::uint8_t keep = static_cast<std::uint8_t>(0xFF << (8 - page.width % 8));
    for (int y = 0; y < page.height; ++y)
      page.pixels[static_cast<std::size_t>(y) * page.stride + rowBytes - 1] &= keep;
  }
  return true;
}

// Any other page, through libtiff's RGBA reader (bottom row first).
bool ReadColourPage(TIFF* tiff, Picture& page) {
  std::vector<std::uint32_t> rgba(static_cast<std::size_t>(page.width) * page.height);
  // Asking for the bottom-left origin gives the rows in Picture's own order, so y needs no
  // reversing below.
  if (TIFFReadRGBAImageOriented(tiff, page.width, page.height, rgba.data(), ORIENTATION_BOTLEFT, 0) != 1) {
    return false;
  }
  for (int y = 0; y < page.height; ++y) {
    std::uint8_t* to = &page.pixels[static_cast<std::size_t>(y) * page.stride];
    for (int x = 0; x < page.width; ++x) {
      const std::uint32_t pixel = rgba[static_cast<std::size_t>(y) * page.width + x];
      // The macros pick the channels out of the packed value whatever the machine's byte order;
      // alpha is dropped.
      to[3 * x] = static_cast<std::uint8_t>(TIFFGetB(pixel));
      to[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(pixel));
      to[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(pixel));
    }
  }
  return true;
}

// Reads the directory libtiff currently stands on. Sizes are checked as unsigned values before the
// cast to int, and the byte total before the buffer is made.
bool ReadPage(TIFF* tiff, const ReadRules& rules, Picture& page, std::string& error) {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
  // A missing size tag leaves the 0, which the range check below refuses.
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  // If the tag is absent the starting value stays, so the page counts as black-is-zero.
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  if (width < 1 || height < 1 || width > static_cast<std::uint32_t>(rules.maxSide) ||
      height > static_cast<std::uint32_t>(rules.maxSide)) {
    error = "TIFF size out of range";
    return false;
  }
  // Only one sample of 1 or 8 bits in a plain grey scale is kept as stored; 16-bit grey, palette
  // and colour pages become 24-bit.
  const bool grey = samples == 1 && (bits == 1 || bits == 8) &&
                    (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
  page.width = static_cast<int>(width);
  page.height = static_cast<int>(height);
  page.bitCount = grey ? bits : 24;
  page.stride = RowStride(page.width, page.bitCount);
  if (static_cast<std::int64_t>(page.stride) * page.height > rules.maxPictureBytes) {
    error = "TIFF picture too large";
    return false;
  }
  // The page readers leave the bytes past the last pixel alone, so the zeros set here become the
  // row padding.
  page.pixels.assign(static_cast<std::size_t>(page.stride) * page.height, 0);
  page.pixelsPerMetreX = ResolutionToPixelsPerMetre(tiff, TIFFTAG_XRESOLUTION);
  page.pixelsPerMetreY = ResolutionToPixelsPerMetre(tiff, TIFFTAG_YRESOLUTION);
  // Set bits are white in a bilevel picture: white-is-zero files invert.
  const bool whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
  if (grey ? ReadGreyPage(tiff, bits, whiteIsZero, page) : ReadColourPage(tiff, page)) return true;
  error = std::string("malformed TIFF page: ") + (tiffMessage[0] ? tiffMessage : "its data cannot be read");
  return false;
}

}  // namespace

bool TiffSupported() { return true; }

bool DecodeTiff(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, std::vector<Picture>& pages,
                std::string& error) {
  TIFFSetErrorHandler(KeepMessage);
  TIFFSetWarningHandler(IgnoreMessage);
  tiffMessage[0] = '\0';
  MemoryFile memory{&bytes, 0};
  // The m in the mode turns memory mapping off, which is why the two mapping callbacks can be
  // null.
  TIFF* tiff = TIFFClientOpen("memory", "rm", &memory, ReadMemory, WriteNothing, SeekMemory, CloseMemory,
                              SizeOfMemory, nullptr, nullptr);
  if (tiff == nullptr) {
    error = std::string("malformed TIFF file: ") + (tiffMessage[0] ? tiffMessage : "no header");
    return false;
  }
  std::vector<Picture> read;
  bool ok = true;
  do {
    Picture page;
    // The page count is tested first, so a page over the limit is never decoded; the error then
    // reads "page 1001: TIFF file with too many pages".
    if (read.size() >= static_cast<std::size_t>(kMaxPages) || !ReadPage(tiff, rules, page, error)) {
      if (read.size() >= static_cast<std::size_t>(kMaxPages)) error = "TIFF file with too many pages";
      // ReadPage has just set error, and the page number, counted from 1, goes in front of it.
      error = "page " + std::to_string(read.size() + 1) + ": " + error;
      ok = false;
      break;
    }
    read.push_back(std::move(page));
    // Asked before moving on, so that a failing TIFFReadDirectory means a damaged file and not
    // simply the end.
    if (TIFFLastDirectory(tiff) != 0) break;
    if (TIFFReadDirectory(tiff) != 1) {
      error = "page " + std::to_string(read.size() + 1) + ": the file is cut short or damaged";
      ok = false;
      break;
    }
  } while (true);
  TIFFClose(tiff);
  // The caller's list is replaced only when every page was read; after a failure it keeps what it
  // held.
  if (ok) pages = std::move(read);
  return ok;
}

bool WriteTiffFile(const Picture& picture, const std::string& path, std::string& error) {
  if (picture.bitCount != 24 && picture.bitCount != 8 && picture.bitCount != 1) {
    error = "TIFF files are written from 24-, 8- and 1-bit pictures only";
    return false;
  }
  TIFFSetErrorHandler(KeepMessage);
  TIFFSetWarningHandler(IgnoreMessage);
  tiffMessage[0] = '\0';
  {
    // Created first as any of the writers' files, so that a folder that
    // takes no file gets the same words.
    OutputFile probe(path, error);
    if (!probe.Opened()) return false;
    // The probe must be finished, and its scope left, before libtiff opens the same path.
    if (!probe.Finish()) return false;
  }
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (tiff == nullptr) {
    error = "cannot create " + path + ": " + tiffMessage;
    return false;
  }
  const bool colour = picture.bitCount == 24;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(picture.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(picture.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(picture.bitCount == 1 ? 1 : 8));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(colour ? 3 : 1));
  // Black-is-zero matches Picture, where a set bit is white, so grey rows go out without
  // inverting.
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // libtiff works the strip size out from the fields already set, so this comes after width,
  // depth, samples and compression.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  if (picture.pixelsPerMetreX > 0 && picture.pixelsPerMetreY > 0) {
    // The reverse of the reader's conversion: 11811.02 a metre times 0.0254 is 300 an inch.
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(picture.pixelsPerMetreX * kMetresPerInch));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(picture.pixelsPerMetreY * kMetresPerInch));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  const std::size_t rowBytes = colour                  ? 3 * static_cast<std::size_t>(picture.width)
                               : picture.bitCount == 1 ? (static_cast<std::size_t>(picture.width) + 7) / 8
                                                       : static_cast<std::size_t>(picture.width);
  std::vector<std::uint8_t> row(rowBytes);
  bool ok = true;
  for (int y = 0; ok && y < picture.height; ++y) {
    // TIFF rows are written top first, so the last row of the buffer goes out as row 0.
    const std::uint8_t* from =
        &picture.pixels[static_cast<std::size_t>(picture.height - 1 - y) * picture.stride];
    // Copied because the red and blue swap works in place and picture is const; the stride's
    // padding is left out.
    for (std::size_t i = 0; i < rowBytes; ++i) row[i] = from[i];
    if (colour) {
      for (int x = 0; x < picture.width; ++x) std::swap(row[3 * x], row[3 * x + 2]);  // BGR to RGB
    }
    ok = TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
  }
  // The call stands before && ok so that it runs even after a failed row; the other order would
  // skip it.
  ok = TIFFWriteDirectory(tiff) == 1 && ok;
  TIFFClose(tiff);
  if (!ok) {
    error = "cannot write " + path + ": " + (tiffMessage[0] ? tiffMessage : "the write fell short");
    // A file that fell short is removed, so no partial picture is left under the name. This comes
    // after TIFFClose, when the file is no longer open.
    std::remove(path.c_str());
  }
  return ok;
}

#endif

}  // namespace picturefiles
