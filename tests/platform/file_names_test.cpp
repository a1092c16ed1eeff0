// NameExists answers for files and folders, and not for names that are
// free; on POSIX a dangling link counts as taken, since writing through it
// would create a file elsewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file_names.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(NameExists, FilesAndFoldersAnswerFreeNamesDoNot) {
  const fs::path folder = fs::temp_directory_path() / ("velmora-names-" + velmora_test::ProcessTag());
  fs::create_directories(folder);
  const fs::path file = folder / "taken.bmp";
  std::FILE* created = std::fopen(file.string().c_str(), "wb");
  ASSERT_NE(created, nullptr);
  std::fclose(created);

  EXPECT_TRUE(platform::NameExists(file.string().c_str()));
  EXPECT_TRUE(platform::NameExists(folder.string().c_str()));
  EXPECT_FALSE(platform::NameExists((folder / "free.bmp").string().c_str()));
  EXPECT_FALSE(platform::NameExists(nullptr));
#ifndef _WIN32
  const fs::path link = folder / "dangling.bmp";
  fs::create_symlink(folder / "nowhere.bmp", link);
  EXPECT_TRUE(platform::NameExists(link.string().c_str()));
#endif
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
