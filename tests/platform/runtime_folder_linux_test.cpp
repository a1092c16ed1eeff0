// The stand-in's runtime folder: created 0700, and refused whenever someone
// else could have put a socket in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/runtime_folder.h"

namespace {

using platform::posix::IsSafeRuntimeFolder;
using platform::posix::PrepareRuntimeFolder;

// A private temporary folder that XDG_RUNTIME_DIR points to for one test.
class RuntimeFolderTest : public ::testing::Test {
 protected:
  // Points XDG_RUNTIME_DIR at a fresh folder. mkdtemp creates it with mode 0700, so the base is
  // acceptable until a test changes it.
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array, and root_ can
    // copy it only afterwards.
    char pattern[] = "/tmp/velmora-folder-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    hadPrevious_ = previous != nullptr;
    // Copied before the setenv below, which may invalidate the pointer that getenv returned. The
    // separate flag tells an unset variable from an empty one.
    if (hadPrevious_) previous_ = previous;
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
  }
  void TearDown() override {
    if (hadPrevious_)
      setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    const std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string Velmora() const { return root_ + "/velmora"; }

  std::string root_;
  std::string previous_;
  bool hadPrevious_ = false;
};

// lstat describes a link itself, not its target. The mask drops the file type but keeps the
// setuid, setgid and sticky bits, so a comparison with 0700 also fails if one of those is set.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(lstat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST_F(RuntimeFolderTest, CreatesTheFolderUnderXdgRuntimeDirWithMode0700) {
  std::string folder;
  ASSERT_TRUE(PrepareRuntimeFolder(&folder));
  EXPECT_EQ(folder, Velmora());
  EXPECT_EQ(ModeOf(folder), 0700u);
  ASSERT_TRUE(PrepareRuntimeFolder(&folder)) << "an existing safe folder is used again";
}

TEST_F(RuntimeFolderTest, RefusesAFolderThatGroupOrOthersCanWrite) {
  for (mode_t mode : {0770, 0702, 0777}) {
    ASSERT_EQ(mkdir(Velmora().c_str(), 0700), 0);
    // mkdir's mode is filtered by the umask: under 022, asking for 0770 would give 0750. chmod
    // sets the exact bits.
    ASSERT_EQ(chmod(Velmora().c_str(), mode), 0);
    std::string folder;
    EXPECT_FALSE(PrepareRuntimeFolder(&folder)) << std::oct << mode;
    EXPECT_EQ(ModeOf(Velmora()), mode) << "the folder is refused, not repaired";
    // Frees the name for the next mode's mkdir. rmdir fails on a folder with entries, so this also
    // shows that the refusal left nothing inside.
    ASSERT_EQ(rmdir(Velmora().c_str()), 0);
  }
}

TEST_F(RuntimeFolderTest, RefusesALinkOrAFileInPlaceOfTheFolder) {
  const std::string elsewhere = root_ + "/elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  // The target is a 0700 folder of the same user, so only the link itself can be the reason for
  // the refusal.
  ASSERT_EQ(symlink(elsewhere.c_str(), Velmora().c_str()), 0);
  std::string folder;
  EXPECT_FALSE(PrepareRuntimeFolder(&folder));
  ASSERT_EQ(unlink(Velmora().c_str()), 0);

  FILE* file = std::fopen(Velmora().c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_FALSE(PrepareRuntimeFolder(&folder));
}

TEST_F(RuntimeFolderTest, RefusesAFolderOfAnotherOwner) {
  ASSERT_EQ(mkdir(Velmora().c_str(), 0700), 0);
  EXPECT_TRUE(IsSafeRuntimeFolder(Velmora(), geteuid()));
  // The expected owner is a parameter, so a mismatch can be tested without root by asking for
  // another user id.
  EXPECT_FALSE(IsSafeRuntimeFolder(Velmora(), geteuid() + 1));
  if (geteuid() == 0) {  // only root can give the folder away for real
    ASSERT_EQ(chown(Velmora().c_str(), 12345, 12345), 0);
    std::string folder;
    EXPECT_FALSE(PrepareRuntimeFolder(&folder));
  }
}

TEST_F(RuntimeFolderTest, UnsafeXdgRuntimeDirFallsBackToTheUsersTmpFolder) {
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);
  std::string folder;
  ASSERT_TRUE(PrepareRuntimeFolder(&folder));
  EXPECT_EQ(folder, "/tmp/velmora-" + std::to_string(geteuid()));
  EXPECT_NE(access(Velmora().c_str(), F_OK), 0) << "nothing is made in the unsafe folder";
}

TEST(RuntimeFolderNames, SocketNamesCarryTheDeviceCharacterInHex) {
  // The character's code is written as two lowercase hex digits: '0' is 0x30, ':' is 0x3a and 'C'
  // is 0x43.
  EXPECT_EQ(platform::posix::UnitSocketPath("/run/x", '0'), "/run/x/unit-30.sock");
  EXPECT_EQ(platform::posix::UnitSocketPath("/run/x", ':'), "/run/x/unit-3a.sock");
  EXPECT_EQ(platform::posix::UnitControlSocketPath("/run/x", 'C'), "/run/x/unit-43.control");
}

}  // namespace
