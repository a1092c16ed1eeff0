// The dialog logic against a fake view, a scripted device library and a
// virtual clock: binding, button rules, monitor, closing, reading, the log,
// and what happens when the dialog closes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VelmoraDll.h"
#include "control_ids.h"
#include "demo_fakes.h"
#include "demo_state.h"
#include "dialog_commands.h"
#include "message_log.h"
#include "status_text.h"
#include "worker_threads.h"

namespace {

using demo_test::FakeDevice;
using demo_test::FakeView;
using demo_test::VirtualRuntime;

// Worker threads the open and close commands start, in order.
constexpr size_t kFirstMonitor = 0;

// State 0 with every flag 0 is the one reading that lets a picture read go ahead, and it equals
// the all-zero status the dialog starts with.
DeviceStatus IdleStatus() { return DeviceStatus{0, 0, 0, 0, 0, 0, 0, 0}; }

// A read picture click and the read thread it starts, run to its end, and
// what the dialog then shows.
void ReadAndFinish(demo::DemoState& state, VirtualRuntime& runtime) {
  // Workers are numbered in the order they start, so the count before the click is the index the
  // read thread will get. A refused click starts no thread, the count stays the same, and the run
  // below is skipped.
  const size_t before = runtime.WorkerCount();
  demo::ReadPictureCommand(state);
  if (runtime.WorkerCount() > before) runtime.RunWorker(before);
  // The read thread posts its outcome as an event, so the log, the list and the buttons change
  // when the events are handled here, not when the worker ends.
  demo::HandleWorkerEvents(state);
}
// The third field, coverRaised, is 1 as well, so a status made here differs from IdleStatus() even
// for state 0, and a test can tell that the whole struct was passed on and not just the state.
DeviceStatus StatusWithState(int state) { return DeviceStatus{state, 0, 1, 0, 0, 0, 0, 0}; }

// Every test starts with the dialog open and the port closed. A started worker does nothing until
// the test runs it, and what it posts reaches the view on Pump(), so each test fixes the exact
// interleaving of the threads by the order of its calls.
class DemoDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The device stamps each call with the time it reads through this pointer. It is set before
    // OpenDialog because binding already makes calls that are recorded.
    device.clock = &runtime.now;
    ASSERT_TRUE(demo::OpenDialog(state, view, runtime, device.Loader()));
  }

  // What the dialog's thread does when a worker wakes it.
  void Pump() { demo::HandleWorkerEvents(state); }

  // An empty log gives an empty string, so a step that expects no message can compare with "" and
  // front() is not called on an empty vector.
  std::string TopLog() const {
    std::vector<std::string> log = view.LogMessages();
    return log.empty() ? std::string() : log.front();
  }

  // The virtual time of the n-th call of that name (0 first).
  std::uint64_t TimeOf(const std::string& call, int n = 0) const {
    // The && stops at a different name, so n counts down on matching calls alone:
    // TimeOf("QueryStatus", 1) passes over the first query and returns the time of the second.
    for (const auto& entry : device.calls) {
      if (entry.first == call && n-- == 0) return entry.second;
    }
    // ASSERT macros need a void function, so this records a failure that does not stop the test,
    // and the 0 just lets the caller carry on.
    ADD_FAILURE() << "no call " << call;
    return 0;
  }

  // Runs the monitor started by the open port command; the operator clicks
  // close port at the end of the pause that ends at clickAtMs.
  void RunMonitorUntilCloseClick(size_t monitor, std::uint64_t clickAtMs) {
    // clickAtMs counts from here and not from time 0, so the helper also works for a monitor
    // started late in a test.
    const std::uint64_t start = runtime.now;
    runtime.onPause = [this, start, clickAtMs] {
      Pump();
      // The comparison is exact, so clickAtMs has to be a moment at which a pause ends, a multiple
      // of 1000 for a monitor whose queries take no virtual time. The monitor still makes the
      // query that follows this pause: a click at 4000 gives queries at 1000, 2000, 3000 and 4000.
      if (runtime.now - start == clickAtMs) demo::ClosePortCommand(state);
    };
    runtime.RunWorker(monitor);
    // With the hook removed, workers run later in the test neither pump nor click. The Pump()
    // after it shows what the monitor posted after its last pause.
    runtime.onPause = nullptr;
    Pump();
  }

  // Nobody clicks here, so the device must be scripted to fail twice in a row, or RunWorker would
  // not return.
  void RunMonitorToItsEnd(size_t monitor) {
    runtime.onPause = [this] { Pump(); };
    runtime.RunWorker(monitor);
    runtime.onPause = nullptr;
    Pump();
  }

  FakeDevice device;
  FakeView view;
  VirtualRuntime runtime;
  // Members are destroyed in reverse order, so the state goes before the runtime, view and device
  // it was opened on.
  demo::DemoState state;
};

// ---- binding of the device library -------------------------------------

struct BindingCase {
  const char* missing;  // "library" or the symbol that is not found
  const char* message;
  // The lookup that fails is counted too: binding stops at the first missing symbol, so a missing
  // QueryStatus, the third one, gives 3, and a missing library gives 0.
  size_t lookupsMade;
};

TEST(DemoBinding, EachFailedStepShowsItsMessageAndEndsTheDialog) {
  const BindingCase cases[] = {
      {"library", "加载动态库'VelmoraDll'失败", 0},
      {"OpenUSBPort", "加载函数'OpenUSBPort'失败", 1},
      {"CloseUSBPort", "加载函数'CloseUSBPort'失败", 2},
      {"QueryStatus", "加载函数'QueryStatus'失败", 3},
      {"ReadPictureDataToBmp", "加载函数'ReadPictureDataToBmp'失败", 4},
  };
  // Fresh fakes and a fresh state for each case keep the call and lookup counts from adding up
  // across cases.
  for (const BindingCase& c : cases) {
    FakeDevice device;
    FakeView view;
    VirtualRuntime runtime;
    demo::DemoState state;
    if (std::string(c.missing) == "library") {
      device.libraryMissing = true;
    } else {
      device.missingSymbol = c.missing;
    }
    EXPECT_FALSE(demo::OpenDialog(state, view, runtime, device.Loader())) << c.missing;
    ASSERT_EQ(view.messageBoxes.size(), 1u) << c.missing;
    EXPECT_EQ(view.messageBoxes[0].first, c.message);
    EXPECT_EQ(view.messageBoxes[0].second, "VelmoraDemo");
    EXPECT_EQ(device.lookups.size(), c.lookupsMade) << c.missing;
    // The load attempt is recorded even when the library is missing, so front() is valid in every
    // case.
    EXPECT_EQ(device.calls.front().first, "load VelmoraDll.dll");
    // A command that still arrives finds no bound function and does nothing.
    demo::OpenPortCommand(state);
    ReadAndFinish(state, runtime);
    // Both counts must be 0, and as counts cannot be negative, checking the sum is enough.
    EXPECT_EQ(device.Count("OpenUSBPort") + device.Count("ReadPictureDataToBmp 1.bmp 80 mode0"), 0);
    demo::CloseDialog(state, device.Loader());
    // CloseDialog may follow a failed open. It frees the library if loading worked, which is the
    // case when at least one lookup was made, and has nothing to free otherwise.
    EXPECT_EQ(device.Count("release"), c.lookupsMade > 0 ? 1 : 0) << c.missing;
  }
}

TEST_F(DemoDialogTest, BindsTheFourEntryPointsInOrderThenTheOptionalLastError) {
  // The optional symbol comes last, after the four whose absence ends the dialog, so a library
  // without it still binds completely.
  EXPECT_EQ(device.lookups, (std::vector<std::string>{"OpenUSBPort", "CloseUSBPort", "QueryStatus",
                                                      "ReadPictureDataToBmp", "VelmoraGetLastError"}));
  EXPECT_TRUE(view.messageBoxes.empty());
}

// ---- button rules -----------------------------------------------------

// States of 1000, 1001, 1002, list 1003, 1004 after each event; the exit
// button and both panes stay enabled throughout.
TEST_F(DemoDialogTest, ButtonRulesEventByEvent) {
  // The steps build on each other: each one starts from the port, list and worker threads the
  // previous one left, so they cannot be reordered or run alone.
  struct Step {
    const char* event;
    std::function<void()> act;
    // One character per control, E for enabled and - for disabled. "-EE--" is an open port with an
    // empty list: open port is off, the next two buttons are on, the list and open picture are
    // off.
    const char* states;
    const char* topLog;
  };
  const Step steps[] = {
      {"dialog opened", [] {}, "E----", ""},
      {"open port failed",
       [&] {
         device.openResult = 0;
         demo::OpenPortCommand(state);
       },
       "E----", "打开端口失败!"},
      {"open port succeeded, list empty",
       [&] {
         device.openResult = 1;
         demo::OpenPortCommand(state);
       },
       "-EE--", "打开端口成功!"},
      {"read picture failed",
       [&] {
         device.readResult = 0;
         ReadAndFinish(state, runtime);
       },
       "-EE--", "读取图像失败!"},
      {"read picture succeeded",
       [&] {
         device.readResult = 1;
         ReadAndFinish(state, runtime);
       },
       "-EEEE", "读取图像成功!"},
      {"close port clicked: nothing changes yet", [&] { demo::ClosePortCommand(state); }, "-EEEE",
       "读取图像成功!"},
      {"closing thread ended",
       [&] {
         // The failed open started no thread, so the first monitor still has index 0. The click
         // has already told it to stop, which is why this run comes to an end without scripted
         // failures.
         runtime.RunWorker(kFirstMonitor);
         runtime.RunWorker(runtime.WorkerCount() - 1);  // the closing thread, after the reads'
         Pump();
       },
       "E----", "关闭端口成功!"},
      {"open port again: the list has entries", [&] { demo::OpenPortCommand(state); }, "-EEEE",
       "打开端口成功!"},
      {"monitor gave up",
       [&] {
         device.steadyFails = true;
         // The second open has just started this monitor, so it is the newest worker. The index
         // depends on how many reads and closings ran before it.
         RunMonitorToItsEnd(runtime.WorkerCount() - 1);
       },
       "E----", "查询状态失败,线程退出!"},
  };
  for (const Step& step : steps) {
    step.act();
    // The event name is printed on a mismatch, as all steps share these lines.
    EXPECT_EQ(view.CommandStates(), step.states) << step.event;
    EXPECT_EQ(TopLog(), step.topLog) << step.event;
    EXPECT_TRUE(view.enabled[demo::kExitButton] && view.enabled[demo::kStatusPane] &&
                view.enabled[demo::kLogPane])
        << step.event;
  }
}

// ---- status monitor -----------------------------------------------------

TEST_F(DemoDialogTest, MonitorQueriesOnceASecondAndShowsEachStatus) {
  device.statusReplies = {{true, StatusWithState(32)}, {true, StatusWithState(0)}};
  demo::OpenPortCommand(state);
  std::vector<std::string> shown;
  runtime.onPause = [&] {
    Pump();
    // This runs before the query that follows the pause. At 1000 nothing has been queried and the
    // pane is empty; at 2000 it shows the first reply, state 32. The second reply reaches the pane
    // with the Pump() after the run.
    shown.push_back(view.panes[demo::kStatusPane]);
    if (runtime.now == 2000) demo::ClosePortCommand(state);
  };
  runtime.RunWorker(kFirstMonitor);
  Pump();
  // The monitor pauses first and queries afterwards, so there is no query at time 0 when the port
  // opens.
  EXPECT_EQ(TimeOf("QueryStatus", 0), 1000u);
  EXPECT_EQ(TimeOf("QueryStatus", 1), 2000u);
  EXPECT_EQ(device.Count("QueryStatus"), 2);  // ends at its next check of monitorStop
  EXPECT_EQ(shown, (std::vector<std::string>{"", demo::StatusText(StatusWithState(32))}));
  EXPECT_EQ(view.panes[demo::kStatusPane], demo::StatusText(StatusWithState(0)));
  EXPECT_EQ(state.currentStatus.state, 0);
  // The 1 comes from StatusWithState, so the flags arrive along with the state.
  EXPECT_EQ(state.currentStatus.coverRaised, 1);
  EXPECT_EQ(device.Count("CloseUSBPort"), 0);  // the closing thread closes, later
}

TEST_F(DemoDialogTest, MonitorRetriesAFailedQueryOnceAfterASecond) {
  // Failures never two in a row: the monitor keeps going.
  device.statusReplies = {
      {false, {}}, {true, StatusWithState(16)}, {false, {}}, {true, StatusWithState(128)}};
  demo::OpenPortCommand(state);
  // The click falls in the pause before the fourth query, so all four scripted replies are used
  // and the monitor then ends by the stop flag, not by failures.
  RunMonitorUntilCloseClick(kFirstMonitor, 4000);
  EXPECT_EQ(TimeOf("QueryStatus", 0), 1000u);
  EXPECT_EQ(TimeOf("QueryStatus", 1), 2000u);  // the retry, 1000 ms after the failure
  EXPECT_EQ(TimeOf("QueryStatus", 2), 3000u);
  EXPECT_EQ(TimeOf("QueryStatus", 3), 4000u);
  EXPECT_EQ(view.panes[demo::kStatusPane], demo::StatusText(StatusWithState(128)));
  // A failure followed by a good retry leaves no trace in the log, so the message from opening is
  // still on top.
  EXPECT_EQ(TopLog(), "打开端口成功!");
  EXPECT_EQ(device.Count("CloseUSBPort"), 0);
}

TEST_F(DemoDialogTest, MonitorGivesUpAfterTwoFailuresInARowAndClosesThePort) {
  // The good reply at 1000 is followed by a failure at 2000 and a failed retry at 3000, which
  // makes two in a row.
  device.statusReplies = {{true, IdleStatus()}, {false, {}}, {false, {}}};
  demo::OpenPortCommand(state);
  RunMonitorToItsEnd(kFirstMonitor);
  EXPECT_EQ(TimeOf("QueryStatus", 1), 2000u);
  EXPECT_EQ(TimeOf("QueryStatus", 2), 3000u);
  EXPECT_EQ(TimeOf("CloseUSBPort"), 3000u);  // at once, without the closing pause
  EXPECT_EQ(device.Count("CloseUSBPort"), 1);
  // No "closing" line appears: that message belongs to the closing thread, and here the monitor
  // closes the port itself.
  EXPECT_EQ(view.LogMessages(), (std::vector<std::string>{"查询状态失败,线程退出!", "打开端口成功!"}));
  EXPECT_EQ(view.panes[demo::kStatusPane], "");
  EXPECT_EQ(view.CommandStates(), "E----");
  // The flag is set by a request to stop. A monitor that gives up on its own leaves it at 0.
  EXPECT_EQ(state.monitorStop.load(), 0);
  // The operator can open the port again; the dialog's end closes nothing twice.
  demo::CloseDialog(state, device.Loader());
  EXPECT_EQ(device.Count("CloseUSBPort"), 1);
}

// ---- close port ---------------------------------------------------------

TEST_F(DemoDialogTest, ClosePortLogsAtOnceAndClosesThreeSecondsLater) {
  // The steady reply answers queries for which no scripted reply is left.
  device.steady = IdleStatus();
  demo::OpenPortCommand(state);
  RunMonitorUntilCloseClick(kFirstMonitor, 1000);
  EXPECT_EQ(state.monitorStop.load(), 1);
  EXPECT_EQ(device.Count("QueryStatus"), 1);
  // The monitor made its last query and ended without another pause, so the clock still stands at
  // the click: 1000, with the port closed at 4000.
  const std::uint64_t clicked = runtime.now;
  std::string statesDuringPause;
  std::vector<std::string> logDuringPause;
  // The values are copied during the pause because the end of the closing thread changes the
  // buttons, the log and the pane again.
  runtime.onPause = [&] {
    Pump();
    statesDuringPause = view.CommandStates();
    logDuringPause = view.LogMessages();
  };
  runtime.RunWorker(kFirstMonitor + 1);
  // If the hook did not run, front() below would be called on an empty vector, so the test has to
  // stop here.
  ASSERT_FALSE(logDuringPause.empty()) << "the closing thread made no pause";
  EXPECT_EQ(logDuringPause.front(), "正在关闭端口...");
  EXPECT_EQ(statesDuringPause, "-EE--");
  // The last status stays visible until the port is really closed, and is cleared together with
  // the change of the buttons.
  EXPECT_FALSE(view.panes[demo::kStatusPane].empty());
  EXPECT_EQ(TimeOf("CloseUSBPort") - clicked, 3000u);
  Pump();
  EXPECT_EQ(view.LogMessages(),
            (std::vector<std::string>{"关闭端口成功!", "正在关闭端口...", "打开端口成功!"}));
  EXPECT_EQ(view.panes[demo::kStatusPane], "");
  EXPECT_EQ(view.CommandStates(), "E----");
}

TEST_F(DemoDialogTest, TwoQuickClicksOnCloseCloseThePortTwice) {
  demo::OpenPortCommand(state);
  demo::ClosePortCommand(state);
  demo::ClosePortCommand(state);
  // One monitor and one closing thread per click: the buttons stay as they are until the port is
  // closed, so a second click is accepted.
  ASSERT_EQ(runtime.WorkerCount(), 3u);
  runtime.RunWorker(kFirstMonitor);
  runtime.RunWorker(kFirstMonitor + 1);
  runtime.RunWorker(kFirstMonitor + 2);
  Pump();
  EXPECT_EQ(device.Count("CloseUSBPort"), 2);
  // Each closing thread posts its own "closing" line when it runs, not when the click happens. Run
  // one after the other, they leave two complete pairs above the open message.
  EXPECT_EQ(view.LogMessages(), (std::vector<std::string>{"关闭端口成功!", "正在关闭端口...", "关闭端口成功!",
                                                          "正在关闭端口...", "打开端口成功!"}));
  EXPECT_EQ(view.CommandStates(), "E----");
}

// ---- read picture ---------------------------------------------------------

struct ReadCase {
  const char* name;
  int readResult;
  int pictureMode;
  std::vector<std::string> entries;
  int selected;
  // The number the next read will use. A success moves it from 1 to 2, whether one or two pictures
  // came; a failure leaves it at 1.
  int counterAfter;
  const char* topLog;
};

TEST(DemoReadPicture, FirstReadOfARun) {
  const ReadCase cases[] = {
      {"one picture", 1, 1, {"1"}, 0, 2, "读取图像成功!"},
      {"two pictures, mode 2", 1, 2, {"1-0", "1-1"}, 0, 2, "读取图像成功!"},
      {"two pictures, mode 3", 1, 3, {"1-0", "1-1"}, 0, 2, "读取图像成功!"},
      {"failure", 0, 1, {}, -1, 1, "读取图像失败!"},
  };
  for (const ReadCase& c : cases) {
    FakeDevice device;
    FakeView view;
    VirtualRuntime runtime;
    demo::DemoState state;
    ASSERT_TRUE(demo::OpenDialog(state, view, runtime, device.Loader()));
    demo::OpenPortCommand(state);
    device.readResult = c.readResult;
    device.readPictureMode = c.pictureMode;
    ReadAndFinish(state, runtime);
    // Before any status was read, currentStatus is all zero: the read goes ahead.
    EXPECT_EQ(device.Count("ReadPictureDataToBmp 1.bmp 80 mode0"), 1) << c.name;
    EXPECT_EQ(view.list, c.entries) << c.name;
    EXPECT_EQ(view.selected, c.selected) << c.name;
    EXPECT_EQ(state.pictureCounter, c.counterAfter) << c.name;
    EXPECT_EQ(view.LogMessages().front(), c.topLog) << c.name;
    EXPECT_EQ(view.CommandStates(), c.readResult ? "-EEEE" : "-EE--") << c.name;
  }
}

// The number moves on after a success alone: 1 is read, 2 fails, 2 is read in two parts, 3 is
// read, and the counter ends at 4.
TEST_F(DemoDialogTest, ReadsNumberOnAndSelectTheNewestOrItsSideZero) {
  demo::OpenPortCommand(state);
  device.readPictureMode = 1;
  ReadAndFinish(state, runtime);  // 1.bmp
  device.readResult = 0;
  ReadAndFinish(state, runtime);  // fails: 2.bmp is tried again next time
  device.readResult = 1;
  device.readPictureMode = 2;
  ReadAndFinish(state, runtime);  // 2-0.bmp, 2-1.bmp
  // Two calls with the same file name are the failed read and its repetition. The device gets the
  // plain name even when the list then shows 2-0 and 2-1.
  EXPECT_EQ(device.Count("ReadPictureDataToBmp 2.bmp 80 mode0"), 2);
  EXPECT_EQ(view.list, (std::vector<std::string>{"1", "2-0", "2-1"}));
  EXPECT_EQ(view.SelectedListText(), "2-0");
  device.readPictureMode = 1;
  ReadAndFinish(state, runtime);  // 3.bmp
  EXPECT_EQ(view.SelectedListText(), "3");
  EXPECT_EQ(state.pictureCounter, 4);
  // Four reads with a start line and an outcome each, plus the open message, make nine entries,
  // newest first.
  EXPECT_EQ(view.LogMessages(),
            (std::vector<std::string>{"读取图像成功!", "正在读取图像...", "读取图像成功!", "正在读取图像...",
                                      "读取图像失败!", "正在读取图像...", "读取图像成功!", "正在读取图像...",
                                      "打开端口成功!"}));
}

TEST_F(DemoDialogTest, ReadIsRefusedWhileTheLastStatusWasNotIdle) {
  demo::OpenPortCommand(state);
  // Posting the event by hand stands in for a monitor query, so the monitor itself need not run.
  demo::PostWorkerEvent(state, demo::WorkerEvent{demo::WorkerEventKind::kStatusRead, StatusWithState(32)});
  Pump();
  ReadAndFinish(state, runtime);
  EXPECT_EQ(TopLog(), "读取图像失败! 设备不在空闲状态(卡纸、上盖抬起或正在工作)");
  EXPECT_EQ(device.Count("ReadPictureDataToBmp 1.bmp 80 mode0"), 0);
  // A refused read never reaches the device and uses up no number.
  EXPECT_EQ(state.pictureCounter, 1);
  EXPECT_TRUE(view.list.empty());
  // Idle again: the same number is used.
  demo::PostWorkerEvent(state, demo::WorkerEvent{demo::WorkerEventKind::kStatusRead, IdleStatus()});
  Pump();
  ReadAndFinish(state, runtime);
  EXPECT_EQ(device.Count("ReadPictureDataToBmp 1.bmp 80 mode0"), 1);
}

// A read runs on a thread of its own: the dialog shows that it reads, with
// every command but exit disabled, answers the monitor's events meanwhile,
// and then logs the outcome with the library's reason.
TEST_F(DemoDialogTest, AReadWithNoCardShowsTheBusyStateThenTheReason) {
  demo::OpenPortCommand(state);
  device.readResult = 0;
  device.lastErrorCode = VELMORA_ERROR_NOT_READY;
  // Taken before the click, this is the index the read thread will have.
  const size_t readThread = runtime.WorkerCount();
  demo::ReadPictureCommand(state);
  ASSERT_EQ(runtime.WorkerCount(), readThread + 1) << "the read runs off the dialog's thread";
  // The click has started the thread but the test has not run it yet, so everything checked from
  // here to RunWorker is the state while the read waits.
  EXPECT_EQ(device.Count("ReadPictureDataToBmp 1.bmp 80 mode0"), 0);
  EXPECT_EQ(TopLog(), "正在读取图像...");
  EXPECT_EQ(view.CommandStates(), "-----");
  // A second click while reading does nothing.
  demo::ReadPictureCommand(state);
  EXPECT_EQ(runtime.WorkerCount(), readThread + 1);
  // The dialog still shows what the monitor reads.
  demo::PostWorkerEvent(state, demo::WorkerEvent{demo::WorkerEventKind::kStatusRead, StatusWithState(0)});
  // Taken after the post and before Pump(), so the increase must come from handling the event
  // while the read is still waiting.
  const int paneWrites = view.paneWrites;
  Pump();
  EXPECT_GT(view.paneWrites, paneWrites);
  runtime.RunWorker(readThread);
  Pump();
  EXPECT_EQ(TopLog(), "读取图像失败! 未检测到卡片");
  EXPECT_EQ(view.CommandStates(), "-EE--");
  EXPECT_EQ(state.pictureCounter, 1);
}

TEST_F(DemoDialogTest, FailedOpenAndMonitorSayWhyAndAnOlderLibraryDoesNot) {
  device.openResult = 0;
  device.lastErrorCode = VELMORA_ERROR_UNIT_BUSY;
  demo::OpenPortCommand(state);
  EXPECT_EQ(TopLog(), "打开端口失败! 设备被其他程序占用");
  // Bound again from a library without VelmoraGetLastError.
  demo::CloseDialog(state, device.Loader());
  device.lastErrorExport = false;
  ASSERT_TRUE(demo::OpenDialog(state, view, runtime, device.Loader()));
  demo::OpenPortCommand(state);
  EXPECT_EQ(TopLog(), "打开端口失败!");
}

// The monitor gives up while a read waits: the port is closed under it,
// and the read's end leaves only open port enabled.
TEST_F(DemoDialogTest, AMonitorThatGivesUpDuringAReadShowsAtOnce) {
  demo::OpenPortCommand(state);
  device.steadyFails = true;
  device.readResult = 0;
  device.lastErrorCode = VELMORA_ERROR_TRANSFER;
  // The read starts before the monitor is run, so worker 0 is the monitor and worker 1 the read,
  // and the test can let the monitor end first.
  demo::ReadPictureCommand(state);
  runtime.RunWorker(kFirstMonitor);
  Pump();
  EXPECT_EQ(TopLog(), "查询状态失败,线程退出! 与设备通信失败");
  EXPECT_EQ(view.CommandStates(), "-----") << "nothing to click while the read runs";
  runtime.RunWorker(kFirstMonitor + 1);
  Pump();
  EXPECT_EQ(TopLog(), "读取图像失败! 与设备通信失败");
  // After a failed read with the port open this would be "-EE--". The monitor has closed the port
  // meanwhile, and the end of the read must not enable its buttons again.
  EXPECT_EQ(view.CommandStates(), "E----");
}

// ---- open picture and help ----------------------------------------------

TEST_F(DemoDialogTest, OpenPictureOpensTheSelectedEntryAsBmp) {
  demo::OpenPortCommand(state);
  for (int mode : {1, 1, 3}) {
    device.readPictureMode = mode;
    ReadAndFinish(state, runtime);
  }
  ASSERT_EQ(view.list, (std::vector<std::string>{"1", "2", "3-0", "3-1"}));
  // The last read selected 3-0, at index 2, so choosing index 3 shows that the operator's choice
  // is opened and not the newest entry.
  view.SelectListEntry(3);  // the operator picks 3-1
  demo::OpenPictureCommand(state);
  ASSERT_EQ(view.shellOpens.size(), 1u);
  EXPECT_EQ(view.shellOpens[0].first, "3-1.bmp");
  EXPECT_EQ(view.shellOpens[0].second, demo::ShellOpen::kPicture);
}

TEST_F(DemoDialogTest, AFileNoProgramOpensIsLogged) {
  view.shellOpensFiles = false;
  demo::OpenPortCommand(state);
  ReadAndFinish(state, runtime);
  demo::OpenPictureCommand(state);
  EXPECT_EQ(TopLog(), "打开图像失败! 没有能打开该文件的程序: 1.bmp");
  demo::HelpRequest(state, true);
  EXPECT_EQ(TopLog(), "打开帮助失败! 没有能打开该文件的程序: Velmora.chm");
}

// The flag tells a press from a release: of the three requests the two with true open the file.
TEST_F(DemoDialogTest, HelpOpensTheHelpFileOnEachF1Only) {
  demo::HelpRequest(state, true);
  demo::HelpRequest(state, false);
  demo::HelpRequest(state, true);
  ASSERT_EQ(view.shellOpens.size(), 2u);
  for (const auto& open : view.shellOpens) {
    EXPECT_EQ(open.first, "Velmora.chm");
    EXPECT_EQ(open.second, demo::ShellOpen::kHelpFile);
  }
}

// ---- message log ----------------------------------------------------------

void AppendNumberedMessages(demo::DemoState& state, int count) {
  for (int i = 1; i <= count; ++i) demo::AppendLog(state, "message " + std::to_string(i));
}

TEST_F(DemoDialogTest, LogShowsTheNewestMessageOnTop) {
  AppendNumberedMessages(state, 3);
  EXPECT_EQ(view.panes[demo::kLogPane], "message 3\r\nmessage 2\r\nmessage 1\r\n");
  // The state keeps its own copy of the log text, which has to match what the pane shows.
  EXPECT_EQ(state.logText, view.panes[demo::kLogPane]);
}

TEST_F(DemoDialogTest, LogOf500MessagesIsCutTo300BeforeTheNextOne) {
  AppendNumberedMessages(state, 500);
  // Each message ends in a line break, so the pane counts one empty line after the last: n
  // messages are n + 1 lines.
  ASSERT_EQ(view.CountPaneLines(demo::kLogPane), 501);
  // 501 lines are over the limit, so the log is first cut to messages 201 to 500 and the new one
  // is then put on top, which gives 301.
  demo::AppendLog(state, "newest");
  std::vector<std::string> log = view.LogMessages();
  ASSERT_EQ(log.size(), 301u);
  EXPECT_EQ(log.front(), "newest");
  EXPECT_EQ(log[1], "message 500");
  EXPECT_EQ(log.back(), "message 201");  // the 300 newest of the 500
}

TEST_F(DemoDialogTest, LogOf499MessagesIsNotCut) {
  AppendNumberedMessages(state, 499);
  ASSERT_EQ(view.CountPaneLines(demo::kLogPane), 500);
  // 500 lines are still within the limit: nothing is cut and message 1 survives as the 500th
  // entry.
  demo::AppendLog(state, "newest");
  std::vector<std::string> log = view.LogMessages();
  ASSERT_EQ(log.size(), 500u);
  EXPECT_EQ(log.back(), "message 1");
  // The next one finds 501 lines and cuts.
  demo::AppendLog(state, "after");
  EXPECT_EQ(view.LogMessages().size(), 301u);
}

// ---- closing the dialog ---------------------------------------------------

TEST_F(DemoDialogTest, ClosingTheDialogWithThePortOpenStopsTheMonitorThenClosesThenFrees) {
  demo::OpenPortCommand(state);
  demo::CloseDialog(state, device.Loader());
  ASSERT_GE(device.calls.size(), 2u);
  // The bound functions live in the library, so the port has to be closed through them before the
  // library is released.
  EXPECT_EQ(device.calls[device.calls.size() - 2].first, "CloseUSBPort");
  EXPECT_EQ(device.calls.back().first, "release");
  EXPECT_EQ(device.Count("CloseUSBPort"), 1);
  EXPECT_EQ(state.monitorStop.load(), 1);
  EXPECT_EQ(state.deviceLibrary, nullptr);
}

// Neither the monitor nor the closing thread has run when the dialog closes, so both have to be
// ended by CloseDialog itself.
TEST_F(DemoDialogTest, ClosingTheDialogWhileAClosingThreadWaitsClosesOnceAtOnce) {
  demo::OpenPortCommand(state);
  demo::ClosePortCommand(state);
  demo::CloseDialog(state, device.Loader());
  // The waiting thread and the closing dialog could each close the port; together they must do it
  // once.
  EXPECT_EQ(device.Count("CloseUSBPort"), 1);
  EXPECT_EQ(TimeOf("CloseUSBPort"), 0u);  // the pause was cut short
  EXPECT_EQ(device.calls.back().first, "release");
  // No event may be left over for a dialog that no longer exists.
  EXPECT_TRUE(state.pendingEvents.empty());
}

TEST_F(DemoDialogTest, ClosingTheDialogWithThePortClosedOnlyFreesTheLibrary) {
  demo::CloseDialog(state, device.Loader());
  EXPECT_EQ(device.Count("CloseUSBPort"), 0);
  EXPECT_EQ(device.Count("release"), 1);
}

}  // namespace
