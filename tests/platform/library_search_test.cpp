// The library search of the platform layer on both targets: a library
// loaded by plain name comes from the program's own folder, and once the
// program has kept the current directory out of the search, a library that
// lies only in the current directory is not loaded (on Windows the default
// search would find it there; the Linux layer never looks there).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/library_search.h"
#include "platform/platform.h"
#include "scratch_folder.h"

namespace {

#if defined(_WIN32)
constexpr char kStrayFile[] = "VelmoraStray.dll";
constexpr char kCopyFile[] = "VelmoraStrayCopy.dll";
#else
constexpr char kStrayFile[] = "libVelmoraStray.so";
constexpr char kCopyFile[] = "libVelmoraStrayCopy.so";
#endif

bool Answers(platform::LibraryHandle library) {
  using Answer = int (*)();
  auto answer = reinterpret_cast<Answer>(platform::FindLibrarySymbol(library, "StrayLibraryAnswer"));
  return answer != nullptr && answer() == 42;
}

TEST(LibrarySearchTest, ProgramFolderYesCurrentDirectoryNo) {
  // The test runs in the program's folder; the copy goes into a folder of
  // its own, which becomes the current one.
  const std::filesystem::path stray = std::filesystem::absolute(kStrayFile);
  ASSERT_TRUE(std::filesystem::exists(stray))
      << stray << " (the test runs in its program's folder, as ctest runs it)";
  velmora_test::WorkInScratchFolder folder;
  ASSERT_TRUE(folder.Ready());
  std::filesystem::copy_file(stray, folder.File(kCopyFile));

  platform::KeepCurrentDirectoryOutOfLibrarySearch();
  platform::LibraryHandle fromProgramFolder = platform::LoadLibraryByName("VelmoraStray.dll");
  ASSERT_NE(fromProgramFolder, nullptr);
  EXPECT_TRUE(Answers(fromProgramFolder));
  EXPECT_TRUE(platform::FreeLibraryHandle(fromProgramFolder));

  platform::LibraryHandle fromCurrentDirectory = platform::LoadLibraryByName("VelmoraStrayCopy.dll");
  EXPECT_EQ(fromCurrentDirectory, nullptr) << "loaded from the current directory";
  if (fromCurrentDirectory != nullptr) platform::FreeLibraryHandle(fromCurrentDirectory);
}

}  // namespace
