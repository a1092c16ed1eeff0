// The binding of Scalio.dll and Carvell.dll by OpenUSBPort and its
// release by CloseUSBPort, with fake modules of the scripted unit: the
// order of loads and frees, no device name tried after a failed binding,
// nothing loaded left behind by a failure, and nothing freed twice.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "VelmoraDll.h"
#include "binding/image_libraries.h"
#include "fake_image_libraries.h"
#include "platform/testing/scripted_unit.h"

namespace {

using acquisition_test::FakeCarvell;
using acquisition_test::FakeCarvellEx;
using acquisition_test::FakeScalioFileMode;
using platform::testing::EventKind;
using platform::testing::ScriptedUnit;

// The tests run OpenUSBPort and CloseUSBPort against a scripted unit that holds fake modules, then
// compare the unit's events with the expected order of loads and frees. ClearEvents separates what
// the open did from what the close did. The bound modules and functions sit in the global
// device::deviceState, which outlives each ScriptedUnit, so every test ends with a close that
// succeeds and leaves nothing bound for the next.
const std::map<std::string, void*> kScalioSymbols = {
    {"ScalioFileMode", reinterpret_cast<void*>(&FakeScalioFileMode)}};
const std::map<std::string, void*> kCarvellSymbols = {{"Carvell", reinterpret_cast<void*>(&FakeCarvell)},
                                                      {"CarvellEx", reinterpret_cast<void*>(&FakeCarvellEx)}};

// Takes the map by value, so the shared table of symbols stays whole for the other cases.
std::map<std::string, void*> Without(std::map<std::string, void*> symbols, const std::string& name) {
  symbols.erase(name);
  return symbols;
}

// Loads and frees of the two libraries, in order: "+Scalio.dll", "-Scalio.dll".
std::vector<std::string> LibraryTrace(const ScriptedUnit& unit) {
  std::vector<std::string> trace;
  for (const auto& event : unit.Events()) {
    // A refused load or a failed free leaves no entry, so the trace shows what really changed.
    if (!event.succeeded) continue;
    if (event.kind == EventKind::kLoadLibrary) trace.push_back("+" + event.name);
    if (event.kind == EventKind::kFreeLibrary) trace.push_back("-" + event.name);
  }
  return trace;
}

TEST(ImageLibraryBinding, FailedBindingFreesWhatItLoadedAndTriesNoDevice) {
  struct Case {
    std::string name;
    std::function<void(ScriptedUnit&)> libraries;
    std::vector<std::string> trace;
  };
  const std::vector<Case> cases = {
      {"missing Scalio",
       [](ScriptedUnit& u) {
         // Carvell.dll is available here, yet the expected trace is empty: Scalio is bound first
         // and its failure ends the binding.
         u.RefuseLibrary("Scalio.dll");
         u.AddFakeLibrary("Carvell.dll", kCarvellSymbols);
       },
       {}},
      {"Scalio without ScalioFileMode",
       [](ScriptedUnit& u) {
         u.AddFakeLibrary("Scalio.dll", {});
         u.AddFakeLibrary("Carvell.dll", kCarvellSymbols);
       },
       {"+Scalio.dll", "-Scalio.dll"}},
      {"missing Carvell",
       [](ScriptedUnit& u) {
         u.AddFakeLibrary("Scalio.dll", kScalioSymbols);
         u.RefuseLibrary("Carvell.dll");
       },
       {"+Scalio.dll", "-Scalio.dll"}},
      {"Carvell without CarvellEx",
       [](ScriptedUnit& u) {
         u.AddFakeLibrary("Scalio.dll", kScalioSymbols);
         // Both modules are loaded by the time the export is found missing, so both must be freed,
         // in the order they were loaded.
         u.AddFakeLibrary("Carvell.dll", Without(kCarvellSymbols, "CarvellEx"));
       },
       {"+Scalio.dll", "+Carvell.dll", "-Scalio.dll", "-Carvell.dll"}},
      {"Carvell without Carvell",
       [](ScriptedUnit& u) {
         u.AddFakeLibrary("Scalio.dll", kScalioSymbols);
         u.AddFakeLibrary("Carvell.dll", Without(kCarvellSymbols, "Carvell"));
       },
       {"+Scalio.dll", "+Carvell.dll", "-Scalio.dll", "-Carvell.dll"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedUnit unit;
    // With a unit attached an open could succeed, so the empty list of open attempts shows that
    // the failed binding stopped the call before any device name.
    unit.AttachUnit('0');
    c.libraries(unit);
    EXPECT_EQ(OpenUSBPort(), 0);
    EXPECT_TRUE(unit.OpenAttempts().empty());
    EXPECT_EQ(LibraryTrace(unit), c.trace);
    EXPECT_FALSE(unit.IsFakeLibraryLoaded("Scalio.dll"));
    EXPECT_FALSE(unit.IsFakeLibraryLoaded("Carvell.dll"));
    // A module pointer left behind would make the close below free it a second time.
    EXPECT_EQ(device::deviceState.imageLibraries.scalioModule, nullptr);
    EXPECT_EQ(device::deviceState.imageLibraries.carvellModule, nullptr);
    // Nothing is left to free.
    unit.ClearEvents();
    EXPECT_EQ(CloseUSBPort(), 1);
    EXPECT_TRUE(LibraryTrace(unit).empty());
  }
}

TEST(ImageLibraryBinding, NoUnitLeavesBothBoundUntilClose) {
  ScriptedUnit unit;
  unit.AddFakeLibrary("Scalio.dll", kScalioSymbols);
  unit.AddFakeLibrary("Carvell.dll", kCarvellSymbols);
  // Binding succeeds and only the search for a unit fails, which is why the open returns 0 with
  // both libraries still loaded.
  EXPECT_EQ(OpenUSBPort(), 0);
  EXPECT_EQ(unit.OpenAttempts().size(), 20u);
  EXPECT_EQ(LibraryTrace(unit), std::vector<std::string>({"+Scalio.dll", "+Carvell.dll"}));
  EXPECT_TRUE(unit.IsFakeLibraryLoaded("Scalio.dll"));
  EXPECT_TRUE(unit.IsFakeLibraryLoaded("Carvell.dll"));
  EXPECT_EQ(device::deviceState.imageLibraries.scalioFileMode, &FakeScalioFileMode);
  EXPECT_EQ(device::deviceState.imageLibraries.carvell, &FakeCarvell);
  EXPECT_EQ(device::deviceState.imageLibraries.carvellEx, &FakeCarvellEx);

  unit.ClearEvents();
  EXPECT_EQ(CloseUSBPort(), 1);
  EXPECT_EQ(LibraryTrace(unit), std::vector<std::string>({"-Scalio.dll", "-Carvell.dll"}));
  EXPECT_FALSE(unit.IsFakeLibraryLoaded("Scalio.dll"));
  EXPECT_FALSE(unit.IsFakeLibraryLoaded("Carvell.dll"));
  EXPECT_EQ(device::deviceState.imageLibraries.scalioFileMode, nullptr);
  EXPECT_EQ(device::deviceState.imageLibraries.carvell, nullptr);
}

TEST(ImageLibraryBinding, CloseOfANeverOpenedPortFreesNothing) {
  ScriptedUnit unit;
  EXPECT_EQ(CloseUSBPort(), 1);
  EXPECT_TRUE(unit.Events().empty());
}

TEST(ImageLibraryBinding, FailedFreeKeepsHandlesAndTheNextCloseFinishes) {
  ScriptedUnit unit;
  unit.AttachUnit('0');
  unit.AddFakeLibrary("Scalio.dll", kScalioSymbols);
  unit.AddFakeLibrary("Carvell.dll", kCarvellSymbols);
  ASSERT_EQ(OpenUSBPort(), 1);
  // The scripted failure hits one free: the second close below frees Carvell.dll without any reset
  // in between.
  unit.FailFreeLibrary("Carvell.dll");
  unit.ClearEvents();

  EXPECT_EQ(CloseUSBPort(), 0);
  EXPECT_EQ(LibraryTrace(unit), std::vector<std::string>({"-Scalio.dll"}));
  // Libraries are freed before handles are closed, and a failed free ends the close there.
  EXPECT_EQ(unit.CloseAttempts(), 0);  // the handles are not touched
  EXPECT_TRUE(unit.IsFakeLibraryLoaded("Carvell.dll"));

  unit.ClearEvents();
  EXPECT_EQ(CloseUSBPort(), 1);
  // Scalio.dll must not appear again: the first close freed it and has to have forgotten its
  // module, while Carvell's was kept for this attempt. The handles left open by the first close
  // are closed now too.
  EXPECT_EQ(LibraryTrace(unit), std::vector<std::string>({"-Carvell.dll"}));
  EXPECT_EQ(unit.OpenHandleCount(), 0);
}

}  // namespace
