// A stand-in VelmoraDll.dll for driving VelmoraDemo.exe under Wine. It
// answers from the script fake-device.txt beside it, read anew at every
// call so the driver can change the answers while the demo runs:
//
//   open 1                  OpenUSBPort's result
//   status 0 1 0 0 0 0 0 0  QueryStatus fills these eight fields, or
//   status fail             QueryStatus fails
//   read 2                  ReadPictureDataToBmp succeeds with this mode,
//   read fail               or fails,
//   read fail 7 2500        or fails after 2500 ms with VelmoraError 7,
//                           which VelmoraGetLastError then answers
//
// Every call, and the library's unloading (by FreeLibrary or by the end
// of the process), is appended as a line to fake-device.log.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "VelmoraDll.h"

namespace {

HMODULE thisLibrary = nullptr;
CRITICAL_SECTION logLock;
volatile LONG lastError = 0;

std::wstring FileBesideLibrary(const wchar_t* name) {
  wchar_t path[MAX_PATH] = L"";
  DWORD length = GetModuleFileNameW(thisLibrary, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.erase(folder.find_last_of(L"\\/") + 1);
  return folder + name;
}

void Log(const std::string& line) {
  EnterCriticalSection(&logLock);
  FILE* file = _wfopen(FileBesideLibrary(L"fake-device.log").c_str(), L"ab");
  if (file) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
  LeaveCriticalSection(&logLock);
}

// The script's line for key, without the key; empty when there is none.
std::string ScriptLine(const char* key) {
  FILE* file = _wfopen(FileBesideLibrary(L"fake-device.txt").c_str(), L"rb");
  if (!file) return std::string();
  char line[256];
  std::string found;
  const size_t keyLength = std::strlen(key);
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ' ') {
      found = line + keyLength + 1;
      while (!found.empty() && (found.back() == '\n' || found.back() == '\r')) found.pop_back();
    }
  }
  std::fclose(file);
  return found;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    thisLibrary = instance;
    InitializeCriticalSection(&logLock);
    Log("attach");
  } else if (reason == DLL_PROCESS_DETACH) {
    Log(reserved ? "detach exit" : "detach free");
    DeleteCriticalSection(&logLock);
  }
  return TRUE;
}

int VELMORA_CALL OpenUSBPort() {
  Log("OpenUSBPort");
  return ScriptLine("open") == "0" ? 0 : 1;
}

int VELMORA_CALL CloseUSBPort() {
  Log("CloseUSBPort");
  return 1;
}

int VELMORA_CALL QueryStatus(DeviceStatus* status) {
  Log("QueryStatus");
  const std::string line = ScriptLine("status");
  if (line == "fail") return 0;
  DeviceStatus reply{};
  std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %d", &reply.state, &reply.headRaised, &reply.coverRaised,
              &reply.checksumError, &reply.headOverheated, &reply.paperOut, &reply.ribbonOut, &reply.cardJam);
  *status = reply;
  return 1;
}

int VELMORA_CALL ReadPictureDataToBmp(const char* fileName, int* pictureMode, int threshold) {
  char line[300];
  std::snprintf(line, sizeof line, "ReadPictureDataToBmp %s %d %d", fileName, *pictureMode, threshold);
  Log(line);
  const std::string mode = ScriptLine("read");
  if (mode.compare(0, 4, "fail") == 0) {
    int code = 0, waitMs = 0;
    std::sscanf(mode.c_str(), "fail %d %d", &code, &waitMs);
    if (waitMs > 0) Sleep(static_cast<DWORD>(waitMs));
    InterlockedExchange(&lastError, code);
    return 0;
  }
  InterlockedExchange(&lastError, 0);
  *pictureMode = mode.empty() ? 1 : std::atoi(mode.c_str());
  return 1;
}

int VELMORA_CALL VelmoraGetLastError(char* text, int size) {
  if (text != nullptr && size > 0) text[0] = '\0';
  return static_cast<int>(lastError);
}
