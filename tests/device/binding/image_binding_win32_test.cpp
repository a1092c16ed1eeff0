// VelmoraDll.dll's binding of Scalio.dll and Carvell.dll on Windows (run
// under Wine): the probe program (binding_probe_win32.cpp) is copied into a
// fresh folder with the device library and the image libraries that a case
// keeps, and run there with no unit attached.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string FolderOfThisProgram() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

// Copies the probe and the listed libraries into a new folder, runs the
// probe there and returns its exit code (-1 when it could not be run).
int RunProbeWith(const std::vector<std::string>& libraries, const std::string& caseName) {
  const std::string from = FolderOfThisProgram();
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder =
      std::string(temp) + "velmora-binding-" + caseName + "-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::vector<std::string> files = libraries;
  files.push_back("velmora_binding_probe.exe");
  files.push_back("VelmoraDll.dll");
  for (const std::string& file : files) {
    if (!CopyFileA((from + file).c_str(), (folder + file).c_str(), FALSE)) return -1;
  }
  std::string command = "\"" + folder + "velmora_binding_probe.exe\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  int exitCode = -1;
  if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (const std::string& file : files) DeleteFileA((folder + file).c_str());
  RemoveDirectoryA(folder.c_str());
  return exitCode;
}

TEST(ImageBindingOnWindows, ImageLibrariesBesideTheDeviceLibraryOrMissing) {
  constexpr int kClosed = 8, kScalioAfterOpen = 2, kCarvellAfterOpen = 4;
  struct Case {
    std::string name;
    std::vector<std::string> libraries;
    int report;
  };
  const std::vector<Case> cases = {
      // No unit: the open fails after the binding, both stay loaded until the close.
      {"both", {"Scalio.dll", "Carvell.dll"}, kScalioAfterOpen | kCarvellAfterOpen | kClosed},
      // A failed binding leaves nothing loaded.
      {"no-scalio", {"Carvell.dll"}, kClosed},
      {"no-carvell", {"Scalio.dll"}, kClosed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunProbeWith(c.libraries, c.name), c.report);
  }
}

}  // namespace
