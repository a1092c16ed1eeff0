// The carvell tool: one file after another, each on its own.
#include "carvell_tool.h"

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <new>
#include <vector>

#include "Carvell.h"
#include "analysis/analysis_state.h"
#include "bmp_files.h"
#include "card_picture.h"
#include "image/wrap_pixel_buffer.h"
#include "pipeline/carvell_pipeline.h"
#include "pipeline/process_card_picture.h"
#include "platform/platform.h"
#include "png_files.h"
#include "tool_options.h"
#include "velmora_version.h"

namespace carvell_tool {
namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Folder part (with its separator), name without extension, extension.
void SplitPath(const std::string& path, std::string& folder, std::string& stem, std::string& ext) {
  size_t slash = path.size();
  while (slash > 0 && !IsSeparator(path[slash - 1])) --slash;
  folder = path.substr(0, slash);
  const std::string name = path.substr(slash);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    stem = name;
    ext.clear();
  } else {
    stem = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
}

bool SavePicture(const Picture& picture, const std::string& path, std::string& error) {
  std::string folder, stem, ext;
  SplitPath(path, folder, stem, ext);
  ext = Lower(ext);
  if (ext == "png") return picturefiles::WritePngFile(picture, path, error);
  if (ext != "bmp") {
    error = "the output name must end in .bmp" + std::string(picturefiles::PngSupported() ? " or .png" : "");
    return false;
  }
  if (!picturefiles::WriteBmpFile(picture, path)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// Runs the library's pipeline on a copy of the picture in this process, to
// tell why Carvell failed or to read the geometry it found. Returns 1 with
// the result's size, 0 when no card was found, -1 when the result would be
// larger than the picture.
int AnalysePicture(const Picture& picture, int mode, int threshold, int* width, int* height) {
  std::vector<uint8_t> copy = picture.pixels;
  BitmapImage input = {};
  BitmapImage result = {};
  int outcome = 0;
  cardimage::StoreCarvellThreshold(threshold);
  if (cardimage::WrapPixelBuffer(copy.data(), picture.width, picture.height, picture.bitCount, &input)) {
    const unsigned char black[3] = {0, 0, 0};
    if (cardimage::ProcessCardPicture(input, result, mode, black)) {
      outcome = result.imageSize > input.imageSize ? -1 : 1;
      *width = result.width;
      *height = result.height;
    }
  }
  free(input.rows);
  free(result.pixels);
  return outcome;
}

const char* FailureText(int outcome) {
  return outcome < 0 ? "the card's result would be larger than the picture" : "no card found";
}

std::string ReportLine(const std::string& file, int outcome, int width, int height) {
  std::string line = "{\"file\":" + JsonString(file);
  if (outcome != 1) {
    return line + ",\"card\":false,\"error\":" + JsonString(FailureText(outcome)) + "}";
  }
  const cardimage::CardCorners& c = cardimage::analysisState.corners;
  // Degrees as the library converts them, with its own rounded pi.
  double skew = cardimage::analysisState.geometry.skewAngle * cardimage::kDegreesPerRadian;
  if (skew > 180.0) skew -= 360.0;
  char text[512];
  snprintf(text, sizeof text,
           ",\"card\":true,\"corners\":{\"left\":[%d,%d],\"top\":[%d,%d],\"right\":[%d,%d],"
           "\"bottom\":[%d,%d]},\"skewDegrees\":%.4f,\"width\":%d,\"height\":%d}",
           c.left.x, c.left.y, c.top.x, c.top.y, c.right.x, c.right.y, c.bottom.x, c.bottom.y, skew, width,
           height);
  return line + text;
}

struct Progress {
  FILE* err;
  bool shown;
  size_t width = 0;
  void Show(int k, int total, const std::string& file) {
    if (!shown) return;
    std::string line = "[" + std::to_string(k) + "/" + std::to_string(total) + "] " + file;
    if (line.size() > 76) line = line.substr(0, 73) + "...";
    fprintf(err, "\r%-*s", static_cast<int>(width), line.c_str());
    width = line.size();
    fflush(err);
  }
  void Clear() {
    if (!shown || width == 0) return;
    fprintf(err, "\r%*s\r", static_cast<int>(width), "");
    width = 0;
    fflush(err);
  }
};

// The Carvell library, bound at run time by file and export name as the
// kit's own callers bind it, on first use.
struct CarvellBinding {
  platform::LibraryHandle library = nullptr;
  CarvellFunction carvell = nullptr;
  bool tried = false;

  CarvellFunction Get() {
    if (!tried) {
      tried = true;
      library = platform::LoadLibraryByName("Carvell.dll");
      if (library != nullptr) {
        carvell = reinterpret_cast<CarvellFunction>(platform::FindLibrarySymbol(library, "Carvell"));
      }
    }
    return carvell;
  }
  ~CarvellBinding() {
    if (library != nullptr) platform::FreeLibraryHandle(library);
  }
};

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

const int kFileDone = 0;
const int kFileFailed = 1;
const int kNoLibrary = 2;

// One input: read it, then report it or process and write it. Returns
// kFileDone, kFileFailed with problem set, or kNoLibrary.
int ProcessOneFile(const ToolOptions& options, int k, CarvellBinding& binding, Progress& progress, FILE* out,
                   std::string& problem) {
  const std::string& input = options.inputs[k];
  Picture picture;
  if (!LoadCardPicture(input, picture, problem)) return kFileFailed;
  if (options.report) {
    int width = 0, height = 0;
    const int outcome = AnalysePicture(picture, options.mode, options.threshold, &width, &height);
    progress.Clear();
    fprintf(out, "%s\n", ReportLine(input, outcome, width, height).c_str());
    fflush(out);
    if (outcome == 1) return kFileDone;
    problem = FailureText(outcome);
    return kFileFailed;
  }
  const CarvellFunction carvell = binding.Get();
  if (carvell == nullptr) return kNoLibrary;
  const std::string output = OutputPathFor(input, k + 1, options.pattern, options.outputDir);
  if (SameFile(output, input)) {
    problem = "the output " + output + " would replace the input";
    return kFileFailed;
  }
  Picture result = picture;
  int width = picture.width, height = picture.height;
  if (carvell(result.pixels.data(), &width, &height, picture.bitCount, options.mode, options.threshold) !=
      1) {
    int unused = 0;
    problem = FailureText(AnalysePicture(picture, options.mode, options.threshold, &unused, &unused));
    return kFileFailed;
  }
  result.width = width;
  result.height = height;
  result.stride = picturefiles::RowStride(width, picture.bitCount);
  result.pixels.resize(static_cast<size_t>(result.stride) * height);
  return SavePicture(result, output, problem) ? kFileDone : kFileFailed;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string OutputPathFor(const std::string& input, int index, const std::string& pattern,
                          const std::string& outputDir) {
  std::string folder, stem, ext;
  SplitPath(input, folder, stem, ext);
  if (ext.empty()) ext = "bmp";
  std::string name;
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (pattern.compare(k, 6, "{name}") == 0) {
      name += stem;
      k += 5;
    } else if (pattern.compare(k, 5, "{ext}") == 0) {
      name += ext;
      k += 4;
    } else if (pattern.compare(k, 3, "{n}") == 0) {
      name += std::to_string(index);
      k += 2;
    } else {
      name += pattern[k];
    }
  }
  if (!outputDir.empty()) {
    folder = outputDir;
    if (!IsSeparator(folder.back())) folder += '/';
  }
  return folder + name;
}

int RunCarvellTool(int argc, const char* const* argv, FILE* out, FILE* err, bool showProgress) {
  ToolOptions options;
  std::string error;
  if (!ParseToolOptions(argc, argv, options, error)) {
    fprintf(err, "carvell: %s\nTry 'carvell --help'.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    fputs(ToolUsage().c_str(), out);
    return 0;
  }
  if (options.version) {
    fprintf(out, "carvell %s\n", VELMORA_VERSION);
    return 0;
  }
  const int total = static_cast<int>(options.inputs.size());
  Progress progress = {err, showProgress && !options.quiet && total > 1};
  CarvellBinding binding;
  int failures = 0;
  for (int k = 0; k < total; ++k) {
    const std::string& input = options.inputs[k];
    progress.Show(k + 1, total, input);
    std::string problem;
    int outcome;
    try {
      outcome = ProcessOneFile(options, k, binding, progress, out, problem);
    } catch (const std::bad_alloc&) {
      outcome = kFileFailed;
      problem = "not enough memory for this picture";
    }
    if (outcome == kNoLibrary) {
      progress.Clear();
      fprintf(err, "carvell: cannot load the Carvell library (Carvell.dll / libCarvell.so)\n");
      return 2;
    }
    if (outcome == kFileFailed) {
      progress.Clear();
      fprintf(err, "carvell: %s: %s\n", input.c_str(), problem.c_str());
      ++failures;
    }
  }
  progress.Clear();
  return failures == 0 ? 0 : 1;
}

}  // namespace carvell_tool
