// velmora.conf and where it is looked for: the folders of SANE_CONFIG_DIR,
// the lines that name device characters and those that do not.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/backend_config.h"
#include "scratch_folder.h"

namespace {

using velmora_sane::BackendConfig;
using velmora_sane::ConfigFolders;
using velmora_sane::LoadBackendConfig;
using velmora_sane::ParseBackendConfig;

// Keeps the order in which the characters were stored, so the comparisons below check order and
// repeats as well as membership.
std::string Characters(const BackendConfig& config) {
  return std::string(config.deviceCharacters.begin(), config.deviceCharacters.end());
}

TEST(ConfigFoldersTest, FollowSaneConfigDirAndItsTrailingColon) {
  struct Case {
    const char* variable;
    std::vector<std::string> folders;
  };
  // Unset gives the default folder alone, while set but empty gives no folder at all. Empty pieces
  // are dropped, and a colon at the end adds the default last: "::/a::" becomes /a, then
  // /etc/sane.d.
  const Case cases[] = {
      {nullptr, {"/etc/sane.d"}},     {"/opt/conf", {"/opt/conf"}},      {"/a:/b", {"/a", "/b"}},
      {"/a:", {"/a", "/etc/sane.d"}}, {"::/a::", {"/a", "/etc/sane.d"}}, {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConfigFolders(c.variable, "/etc/sane.d"), c.folders) << (c.variable ? c.variable : "(unset)");
  }
}

TEST(ParseBackendConfigTest, TakesEachDeviceCharacterOnceAndNothingElse) {
  struct Case {
    const char* text;
    const char* characters;
  };
  // The characters keep the order of their lines, so "1\n1\n0\n" gives "10", not "01". The
  // accepted range runs from '0' to 'C' in character order: '/' and 'D' lie just outside its two
  // ends, and "00" fails for its length.
  const Case cases[] = {
      {"0\n1\n", "01"},
      {"# the front desk\n  A  \r\n\n", "A"},
      {"0 # first unit\n", "0"},
      {"C", "C"},
      {"1\n1\n0\n", "10"},
      {"D\n00\nx\n/\n:\n@\n", ":@"},  // only the twenty characters, one a line
      {"", ""},
      {"#0\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Characters(ParseBackendConfig(c.text)), c.characters) << c.text;
  }
}

TEST(LoadBackendConfigTest, TheFirstFolderWithTheFileCountsAndWithoutOneAllTwenty) {
  velmora_test::ScratchFolder first, second;
  ASSERT_TRUE(first.Ready() && second.Ready());
  EXPECT_EQ(Characters(LoadBackendConfig({first.Path(), second.Path()})), "0123456789:;<=>?@ABC");

  // The temporary stream closes at the end of the statement, so the line is on disk before the
  // next load.
  std::ofstream(second.File("velmora.conf")) << "B\n";
  EXPECT_EQ(Characters(LoadBackendConfig({first.Path(), second.Path()})), "B");
  std::ofstream(first.File("velmora.conf")) << "# no unit\n";
  EXPECT_EQ(Characters(LoadBackendConfig({first.Path(), second.Path()})), "")
      << "a file lists exactly its lines";
}

}  // namespace
