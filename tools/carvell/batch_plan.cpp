// The plan of a run (see batch_plan.h).
#include "batch_plan.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "card_picture.h"
#include "picture_files.h"
#include "tiff_files.h"
#include "whole_file.h"

namespace carvell_tool {
namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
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

// The pages of a TIFF file (0: not a readable TIFF, handled later as an
// unreadable input).
int TiffPages(const std::string& input) {
  if (picturefiles::FormatOfName(input) != picturefiles::FileFormat::kTiff) return 0;
  std::vector<std::uint8_t> bytes;
  std::vector<Picture> pages;
  std::string ignored;
  if (!picturefiles::ReadWholeFile(input, kMaxFileBytes, bytes, ignored)) return 0;
  if (!picturefiles::DecodeTiff(bytes, kToolReadRules, pages, ignored)) return 0;
  return static_cast<int>(pages.size());
}

// The name two paths share when they are the same file, whether it exists
// yet or not.
std::string SameFileKey(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  std::string key = absolute.lexically_normal().string();
#ifdef _WIN32
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
  }
#endif
  return key;
}

bool MakeOutputFolder(const std::string& folder, std::string& error) {
  if (folder.empty()) return true;
  std::error_code why;
  if (std::filesystem::is_directory(folder, why)) return true;
  std::filesystem::create_directories(folder, why);
  if (!why && std::filesystem::is_directory(folder, why)) return true;
  error = "cannot make the output folder " + folder + ": " + (why ? why.message() : "it is not a folder");
  return false;
}

bool CheckNames(const std::vector<BatchItem>& items, std::string& error) {
  std::map<std::string, const BatchItem*> inputs, outputs;
  for (const BatchItem& item : items) inputs.emplace(SameFileKey(item.input), &item);
  for (const BatchItem& item : items) {
    if (item.output.empty()) continue;
    const std::string key = SameFileKey(item.output);
    if (inputs.count(key) != 0) {
      error = item.label + ": its output " + item.output + " would replace an input";
      return false;
    }
    const auto placed = outputs.emplace(key, &item);
    if (!placed.second) {
      error = placed.first->second->label + " and " + item.label + " would both write " + item.output +
              "; put {n} or {ext} in the -o pattern";
      return false;
    }
  }
  return true;
}

}  // namespace

std::string OutputPathFor(const std::string& input, const std::string& stem, int index,
                          const std::string& pattern, const std::string& outputDir) {
  std::string folder, inputStem, ext;
  SplitPath(input, folder, inputStem, ext);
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

std::string OutputPathFor(const std::string& input, int index, const std::string& pattern,
                          const std::string& outputDir) {
  std::string folder, stem, ext;
  SplitPath(input, folder, stem, ext);
  return OutputPathFor(input, stem, index, pattern, outputDir);
}

bool PlanBatch(const ToolOptions& options, std::vector<BatchItem>& items, std::string& error) {
  items.clear();
  for (const std::string& input : options.inputs) {
    const int pages = TiffPages(input);
    std::string folder, stem, ext;
    SplitPath(input, folder, stem, ext);
    for (int page = pages > 1 ? 1 : 0; page <= (pages > 1 ? pages : 0); ++page) {
      BatchItem item{input, page, page == 0 ? input : input + " page " + std::to_string(page), ""};
      const std::string pageStem = page == 0 ? stem : stem + "-" + std::to_string(page);
      const int index = static_cast<int>(items.size()) + 1;
      if (!options.report)
        item.output = OutputPathFor(input, pageStem, index, options.pattern, options.outputDir);
      items.push_back(std::move(item));
    }
  }
  if (!CheckNames(items, error)) return false;
  return options.report || MakeOutputFolder(options.outputDir, error);
}

}  // namespace carvell_tool
