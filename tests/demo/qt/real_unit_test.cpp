// The Qt window with the real chain: libVelmoraDll.so (with Carvell and
// Scalio beside it) bound by name from the program's folder, against a
// velmora-unitsim holding its default two-sided synthetic card, in private
// runtime and work folders. The dialog's workers still run inline on the
// virtual clock; only the device library's own pauses take real time.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "control_ids.h"
#include "demo_fakes.h"
#include "demo_state.h"
#include "demo_window.h"
#include "device_library_binding.h"
#include "window_probe.h"

using demo_qt::DemoWindow;
using demo_test::VirtualRuntime;
using namespace demo_qt_test;

class RealUnitTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void scanTheCardThenUnplugTheUnit();

 private:
  // A command on the unit's standard input; returns its answer line.
  QString SendToUnit(const QByteArray& command);

  QTemporaryDir runtimeFolder_;
  QTemporaryDir workFolder_;
  QString startFolder_;
  QProcess unit_;
};

void RealUnitTest::initTestCase() {
  QVERIFY(runtimeFolder_.isValid() && workFolder_.isValid());
  // The unit, the device library and the instance lock meet in this
  // folder, so the test never sees another unit of the user.
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder_.path()));
  startFolder_ = QDir::currentPath();
  QVERIFY(QDir::setCurrent(workFolder_.path()));  // the pictures go here

  unit_.setProgram(QStringLiteral(VELMORA_UNITSIM));
  unit_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  unit_.start();
  QVERIFY2(unit_.waitForStarted(), "velmora-unitsim does not start");
  QByteArray banner;
  while (!banner.contains('\n') && unit_.waitForReadyRead(10000)) banner += unit_.readAll();
  QVERIFY2(banner.contains("ready"), banner.constData());
}

void RealUnitTest::cleanupTestCase() {
  if (unit_.state() == QProcess::Running) {
    unit_.write("quit\n");
    if (!unit_.waitForFinished(5000)) unit_.kill();
  }
  QDir::setCurrent(startFolder_);
}

QString RealUnitTest::SendToUnit(const QByteArray& command) {
  unit_.write(command + '\n');
  QByteArray answer;
  while (!answer.contains('\n') && unit_.waitForReadyRead(5000)) answer += unit_.readAll();
  return QString::fromUtf8(answer).trimmed();
}

void RealUnitTest::scanTheCardThenUnplugTheUnit() {
  demo::DemoState state;
  VirtualRuntime runtime;
  DesktopRecorder recorder;
  DemoWindow w(state, runtime, devicebinding::PlatformLibraryLoader(), recorder.Services());
  QVERIFY2(w.Open(), "libVelmoraDll.so is not bound from the program's folder");
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));

  Click(w, demo::kOpenPortButton);
  QCOMPARE(LogMessages(w), QStringList{"打开端口成功!"});
  QCOMPARE(CommandStates(w), QStringLiteral("-EE--"));

  const QDir work(workFolder_.path());
  int query = 0;
  runtime.onPause = [&] {
    ProcessEvents();
    if (++query > 10) state.monitorStop.store(1);  // the unplug never took effect: end the monitor
    if (query != 2) return;
    // After the first query: the unit's status, then a read of its card.
    QCOMPARE(
        PaneText(w, demo::kStatusPane),
        QStringLiteral("打印头:正常\n扫描上盖:关闭\n校验:正常\n纸张:正常\n色带:正常\n卡:正常\n设备:空闲"));
    Click(w, demo::kReadPictureButton);  // the read runs on a thread of its own
    QCOMPARE(LogMessages(w).first(), QStringLiteral("正在读取图像..."));
    QCOMPARE(runtime.WorkerCount(), std::size_t{2});
    runtime.RunWorker(1);
    ProcessEvents();
    QCOMPARE(LogMessages(w).first(), QStringLiteral("读取图像成功!"));
    QCOMPARE(ListEntries(w), (QStringList{"1-0", "1-1"}));
    QCOMPARE(SelectedEntry(w), QStringLiteral("1-0"));
    QCOMPARE(CommandStates(w), QStringLiteral("-EEEE"));
    // The two sides, and nothing else (the card library's snapshot is gone).
    QCOMPARE(work.entryList(QDir::Files), (QStringList{"1-0.bmp", "1-1.bmp"}));
    QCOMPARE(CheckGreyBmp(work.filePath("1-0.bmp")), QString());
    QCOMPARE(CheckGreyBmp(work.filePath("1-1.bmp")), QString());
    Click(w, demo::kOpenPictureButton);
    QCOMPARE(recorder.opened.size(), std::size_t{1});
    QCOMPARE(recorder.opened[0].first, work.absoluteFilePath("1-0.bmp"));
    // Then the unit is unplugged: the next query and its retry fail.
    QVERIFY(SendToUnit("unplug").startsWith("ok"));
  };
  runtime.RunWorker(0);
  runtime.onPause = nullptr;
  ProcessEvents();
  QCOMPARE(query, 3);  // two polls, one retry
  // The library's reason, in the operator's words.
  QCOMPARE(LogMessages(w).first(), QStringLiteral("查询状态失败,线程退出! 与设备通信失败"));
  QCOMPARE(CommandStates(w), QStringLiteral("E----"));
  QCOMPARE(PaneText(w, demo::kStatusPane), QString());

  // Plugged in again, the port opens with the list usable at once, and
  // the close port command closes it.
  QVERIFY(SendToUnit("replug").startsWith("ok"));
  Click(w, demo::kOpenPortButton);
  QCOMPARE(LogMessages(w).first(), QStringLiteral("打开端口成功!"));
  QCOMPARE(CommandStates(w), QStringLiteral("-EEEE"));
  Click(w, demo::kClosePortButton);
  QCOMPARE(runtime.WorkerCount(), std::size_t{4});
  runtime.RunWorker(3);
  ProcessEvents();
  QCOMPARE(LogMessages(w).mid(0, 2), (QStringList{"关闭端口成功!", "正在关闭端口..."}));
  QCOMPARE(CommandStates(w), QStringLiteral("E----"));
  w.reject();
}

QTEST_MAIN(RealUnitTest)
#include "real_unit_test.moc"
