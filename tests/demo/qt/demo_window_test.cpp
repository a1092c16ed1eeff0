// The Qt window on the offscreen platform, with a scripted device library
// and the workers run inline on a virtual clock: the layout of template
// 102, the binding failure's message box, a click-through of every command
// while the monitor runs, and the keys (F1, Enter, Esc).
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "VelmoraDll.h"
#include "control_ids.h"
#include "demo_fakes.h"
#include "demo_state.h"
#include "demo_window.h"
#include "dialog_units.h"
#include "window_probe.h"
#include "worker_threads.h"

using demo_qt::DemoWindow;
using demo_test::FakeDevice;
using demo_test::VirtualRuntime;
using namespace demo_qt_test;

namespace {

const QString kIdleStatus =
    QStringLiteral("打印头:正常\n扫描上盖:关闭\n校验:正常\n纸张:正常\n色带:正常\n卡:正常\n设备:空闲");

}  // namespace

class DemoWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    device = std::make_unique<FakeDevice>();
    runtime = std::make_unique<VirtualRuntime>();
    state = std::make_unique<demo::DemoState>();
    recorder = DesktopRecorder{};
    device->clock = &runtime->now;
    loader = device->Loader();
  }

  void cleanup() {
    window.reset();  // ends the dialog before the fakes go
    state.reset();
    runtime.reset();
    device.reset();
  }

  void dialogUnitsRoundAsWindowsDoes_data();
  void dialogUnitsRoundAsWindowsDoes();
  void opensWithTheTemplateLayout();
  void bindingFailureShowsItsMessage();
  void clickThroughWhileTheMonitorRuns();
  void theWindowAnswersWhileAReadWaits();
  void keys();

 private:
  DemoWindow& OpenWindow() {
    window = std::make_unique<DemoWindow>(*state, *runtime, loader, recorder.Services());
    if (!window->Open()) qFatal("the dialog did not open");
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qFatal("the window was never shown");
    return *window;
  }

  // Runs monitor worker `index` to its end; before each of its queries
  // the window's thread shows what has been handed over, and then the
  // step for that query (1 first), if any, runs as the operator.
  void RunMonitor(size_t index, std::map<int, std::function<void()>> steps) {
    int query = 0;
    runtime->onPause = [&] {
      ProcessEvents();
      auto step = steps.find(++query);
      if (step != steps.end()) step->second();
    };
    runtime->RunWorker(index);
    runtime->onPause = nullptr;
    ProcessEvents();
  }

  // Clicks read picture and runs the read thread it starts to its end.
  void ClickRead(DemoWindow& w) {
    const size_t before = runtime->WorkerCount();
    Click(w, demo::kReadPictureButton);
    if (runtime->WorkerCount() > before) runtime->RunWorker(before);
    ProcessEvents();
  }

  std::unique_ptr<FakeDevice> device;
  std::unique_ptr<VirtualRuntime> runtime;
  std::unique_ptr<demo::DemoState> state;
  std::unique_ptr<DemoWindow> window;
  devicebinding::LibraryLoader loader{};
  DesktopRecorder recorder;
};

void DemoWindowTest::dialogUnitsRoundAsWindowsDoes_data() {
  QTest::addColumn<int>("baseX");
  QTest::addColumn<int>("baseY");
  QTest::addColumn<QRect>("units");
  QTest::addColumn<QRect>("pixels");
  // 宋体 9 pt at 96 dpi has base units 6 x 12; the CJK stand-in 7 x 14.
  QTest::newRow("client, 6x12") << 6 << 12 << QRect(0, 0, 293, 162) << QRect(0, 0, 440, 243);
  QTest::newRow("client, 7x14") << 7 << 14 << QRect(0, 0, 293, 162) << QRect(0, 0, 513, 284);
  // Halves round up: 7 * 6 / 4 = 10.5 and 7 * 12 / 8 = 10.5 give 11.
  QTest::newRow("button 1000, 6x12") << 6 << 12 << QRect(7, 7, 66, 16) << QRect(11, 11, 99, 24);
  QTest::newRow("pane 1005, 7x14") << 7 << 14 << QRect(150, 64, 136, 88) << QRect(263, 112, 238, 154);
}

void DemoWindowTest::dialogUnitsRoundAsWindowsDoes() {
  QFETCH(int, baseX);
  QFETCH(int, baseY);
  QFETCH(QRect, units);
  QFETCH(QRect, pixels);
  const demo_qt::DialogRect rect{units.x(), units.y(), units.width(), units.height()};
  QCOMPARE(demo_qt::MapDialogRect(rect, demo_qt::DialogBaseUnits{baseX, baseY}), pixels);
}

void DemoWindowTest::opensWithTheTemplateLayout() {
  DemoWindow& w = OpenWindow();
  QCOMPARE(w.windowTitle(), QStringLiteral("MRK-4400 图像信息采集演示程序"));
  // The program icon, from the same file as the Windows program's.
  QVERIFY(!w.windowIcon().availableSizes().isEmpty());
  const demo_qt::DialogBaseUnits& units = w.BaseUnits();
  QVERIFY(units.x > 0 && units.y > 0);
  QCOMPARE(w.size(), demo_qt::MapDialogRect(demo_qt::kTemplateClient, units).size());

  for (std::size_t i = 0; i < demo_qt::kTemplateControlCount; ++i) {
    const demo_qt::TemplateControl& control = demo_qt::kTemplateControls[i];
    QWidget* widget = Control(w, control.id);
    QVERIFY2(widget, qPrintable(QStringLiteral("no control %1").arg(control.id)));
    const QRect rect = demo_qt::MapDialogRect(control.rect, units);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      QCOMPARE(button->text(), QString::fromUtf8(control.text));
      QCOMPARE(button->geometry(), rect);
    } else if (qobject_cast<QComboBox*>(widget)) {
      QCOMPARE(widget->geometry().topLeft(), rect.topLeft());
      QCOMPARE(widget->width(), rect.width());
    } else {
      QVERIFY(qobject_cast<QPlainTextEdit*>(widget)->isReadOnly());
      QCOMPARE(widget->geometry(), rect);
    }
  }

  // Tab order: the template's order of the controls with a tab stop.
  QList<int> tabOrder;
  for (QWidget* at = w.nextInFocusChain(); at != &w; at = at->nextInFocusChain()) {
    if ((at->focusPolicy() & Qt::TabFocus) && at->parentWidget() == &w) tabOrder << at->objectName().toInt();
  }
  QCOMPARE(tabOrder, (QList<int>{1000, 1001, 2, 1002, 1003, 1004}));

  QCOMPARE(CommandStates(w), QStringLiteral("E----"));
  QVERIFY(Control(w, demo::kExitButton)->isEnabled());
  QVERIFY(Control(w, demo::kOkButton)->isHidden());
  QCOMPARE(w.focusWidget(), Control(w, demo::kOpenPortButton));
}

void DemoWindowTest::bindingFailureShowsItsMessage() {
  device->missingSymbol = "QueryStatus";
  window = std::make_unique<DemoWindow>(*state, *runtime, loader, recorder.Services());
  QVERIFY(!window->Open());
  QCOMPARE(recorder.messages.size(), std::size_t{1});
  QCOMPARE(recorder.messages[0].first, QStringLiteral("加载函数'QueryStatus'失败"));
  QCOMPARE(recorder.messages[0].second, QStringLiteral("VelmoraDemo"));
}

void DemoWindowTest::clickThroughWhileTheMonitorRuns() {
  DemoWindow& w = OpenWindow();
  device->openResult = 0;
  Click(w, demo::kOpenPortButton);
  QCOMPARE(LogMessages(w), QStringList{"打开端口失败!"});
  QCOMPARE(CommandStates(w), QStringLiteral("E----"));

  device->openResult = 1;
  Click(w, demo::kOpenPortButton);
  QCOMPARE(LogMessages(w).first(), QStringLiteral("打开端口成功!"));
  QCOMPARE(CommandStates(w), QStringLiteral("-EE--"));
  QCOMPARE(runtime->WorkerCount(), std::size_t{1});

  // The monitor's first query finds the unit scanning with the head up
  // and hot, the later ones idle.
  device->statusReplies.push_back({true, DeviceStatus{32, 1, 0, 0, 1, 0, 0, 0}});
  device->steady = DeviceStatus{};
  const QDir here = QDir::current();
  RunMonitor(
      0,
      {
          {2,
           [&] {
             QCOMPARE(
                 PaneText(w, demo::kStatusPane),
                 QStringLiteral(
                     "打印头:抬起,过热\n扫描上盖:关闭\n校验:正常\n纸张:正常\n色带:正常\n卡:正常\n正在扫描"));
             ClickRead(w);  // refused: the unit was not idle
             QCOMPARE(LogMessages(w).first(),
                      QStringLiteral("读取图像失败! 设备不在空闲状态(卡纸、上盖抬起或正在工作)"));
             QCOMPARE(device->Count("ReadPictureDataToBmp 1.bmp 80 mode0"), 0);
             QCOMPARE(CommandStates(w), QStringLiteral("-EE--"));
           }},
          {3,
           [&] {
             QCOMPARE(PaneText(w, demo::kStatusPane), kIdleStatus);
             device->readPictureMode = 1;
             ClickRead(w);
             QCOMPARE(device->Count("ReadPictureDataToBmp 1.bmp 80 mode0"), 1);
             QCOMPARE(LogMessages(w).first(), QStringLiteral("读取图像成功!"));
             QCOMPARE(ListEntries(w), QStringList{"1"});
             QCOMPARE(SelectedEntry(w), QStringLiteral("1"));
             QCOMPARE(CommandStates(w), QStringLiteral("-EEEE"));

             device->readPictureMode = 2;
             ClickRead(w);
             QCOMPARE(device->Count("ReadPictureDataToBmp 2.bmp 80 mode0"), 1);
             QCOMPARE(ListEntries(w), (QStringList{"1", "2-0", "2-1"}));
             QCOMPARE(SelectedEntry(w), QStringLiteral("2-0"));

             device->readResult = 0;  // a failed read keeps the number
             ClickRead(w);
             QCOMPARE(LogMessages(w).first(), QStringLiteral("读取图像失败!"));
             QCOMPARE(device->Count("ReadPictureDataToBmp 3.bmp 80 mode0"), 1);
             QCOMPARE(ListEntries(w).size(), 3);
           }},
          {4,
           [&] {
             Click(w, demo::kOpenPictureButton);
             qobject_cast<QComboBox*>(Control(w, demo::kPictureList))->setCurrentIndex(2);
             Click(w, demo::kOpenPictureButton);
             QCOMPARE(recorder.opened.size(), std::size_t{2});
             QCOMPARE(recorder.opened[0].first, here.absoluteFilePath("2-0.bmp"));
             QCOMPARE(recorder.opened[1].first, here.absoluteFilePath("2-1.bmp"));
             QVERIFY(recorder.opened[1].second == demo::ShellOpen::kPicture);
             Click(w, demo::kClosePortButton);  // the monitor ends after this cycle
           }},
      });
  // The closing thread: "closing" at once, the port closed 3 s after the
  // click, the buttons unchanged until then.
  const std::uint64_t clicked = runtime->now;
  runtime->onPause = [&] {
    ProcessEvents();
    QCOMPARE(LogMessages(w).first(), QStringLiteral("正在关闭端口..."));
    QCOMPARE(CommandStates(w), QStringLiteral("-EEEE"));
    QCOMPARE(device->Count("CloseUSBPort"), 0);
  };
  runtime->RunWorker(runtime->WorkerCount() - 1);  // the closing thread, after the reads'
  runtime->onPause = nullptr;
  ProcessEvents();
  QCOMPARE(device->calls.back().first, std::string("CloseUSBPort"));
  QCOMPARE(device->calls.back().second, clicked + 3000);
  QCOMPARE(LogMessages(w).mid(0, 3), (QStringList{"关闭端口成功!", "正在关闭端口...", "读取图像失败!"}));
  QCOMPARE(CommandStates(w), QStringLiteral("E----"));
  QCOMPARE(PaneText(w, demo::kStatusPane), QString());

  // Opened again, the list keeps its entries and is usable at once; when
  // the unit then stops answering, the monitor gives up.
  Click(w, demo::kOpenPortButton);
  QCOMPARE(CommandStates(w), QStringLiteral("-EEEE"));
  device->steadyFails = true;
  RunMonitor(runtime->WorkerCount() - 1, {});
  QCOMPARE(LogMessages(w).first(), QStringLiteral("查询状态失败,线程退出!"));
  QCOMPARE(CommandStates(w), QStringLiteral("E----"));
  QCOMPARE(PaneText(w, demo::kStatusPane), QString());
  QCOMPARE(device->Count("CloseUSBPort"), 2);
}

// A read with no card waits for the unit on a thread of its own: the
// window shows that it reads, keeps its commands disabled, and still
// shows the monitor's status and repaints; then the reason comes.
void DemoWindowTest::theWindowAnswersWhileAReadWaits() {
  DemoWindow& w = OpenWindow();
  Click(w, demo::kOpenPortButton);
  device->readResult = 0;
  device->lastErrorCode = VELMORA_ERROR_NOT_READY;
  const size_t read = runtime->WorkerCount();
  Click(w, demo::kReadPictureButton);
  QCOMPARE(runtime->WorkerCount(), read + 1);  // the read waits on its thread
  QCOMPARE(LogMessages(w).first(), QStringLiteral("正在读取图像..."));
  QCOMPARE(CommandStates(w), QStringLiteral("-----"));
  demo::PostWorkerEvent(*state, demo::WorkerEvent{demo::WorkerEventKind::kStatusRead, DeviceStatus{}});
  ProcessEvents();
  QCOMPARE(PaneText(w, demo::kStatusPane), kIdleStatus);
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  Control(w, demo::kLogPane)->installEventFilter(&counter);
  Control(w, demo::kLogPane)->repaint();
  QVERIFY(counter.paints > 0);
  Control(w, demo::kLogPane)->removeEventFilter(&counter);
  runtime->RunWorker(read);
  ProcessEvents();
  QCOMPARE(LogMessages(w).first(), QStringLiteral("读取图像失败! 未检测到卡片"));
  QCOMPARE(CommandStates(w), QStringLiteral("-EE--"));
}

void DemoWindowTest::keys() {
  DemoWindow& w = OpenWindow();
  QTest::keyClick(&w, Qt::Key_F1);
  QTest::keyClick(&w, Qt::Key_F1);
  QCOMPARE(recorder.opened.size(), std::size_t{2});  // every press opens the page anew
  QVERIFY(recorder.opened[0].second == demo::ShellOpen::kHelpFile);
  const QFileInfo help(recorder.opened[0].first);
  QCOMPARE(help.absolutePath(), QCoreApplication::applicationDirPath());
  QCOMPARE(help.fileName(), QStringLiteral("Velmora.html"));
  QVERIFY2(help.exists(), "the help page is not beside the program");

  Click(w, demo::kOpenPortButton);
  const std::size_t callsBefore = device->calls.size();
  // Enter where no button has the focus does nothing, and on the exit
  // button it does not end the program while the port is open.
  Control(w, demo::kLogPane)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QVERIFY(w.isVisible());
  QCOMPARE(device->calls.size(), callsBefore);
  Control(w, demo::kExitButton)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
  QVERIFY(w.isVisible());
  QCOMPARE(device->calls.size(), callsBefore);

  // Esc ends the dialog: the monitor ends and the port is closed before
  // the library is released.
  QTest::keyClick(&w, Qt::Key_Escape);
  QVERIFY(!w.isVisible());
  QVERIFY(runtime->ended);
  QCOMPARE(device->calls.back().first, std::string("release"));
  QCOMPARE(device->calls[device->calls.size() - 2].first, std::string("CloseUSBPort"));
}

QTEST_MAIN(DemoWindowTest)
#include "demo_window_test.moc"
