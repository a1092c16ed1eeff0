// One copy of velmora-demo per user session: in-process, the instance lock
// and the poke that asks the running copy to come forward; and the real
// program started twice, where the second start ends at once.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "demo_fakes.h"
#include "demo_state.h"
#include "demo_window.h"
#include "single_instance.h"
#include "window_probe.h"

using demo_qt::SingleInstance;

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(runtimeFolder_.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder_.path()));
  }

  void aSecondStartPokesTheFirst() {
    auto first = std::make_unique<SingleInstance>(QStringLiteral("demo-instance-test"));
    QVERIFY(first->Acquire() == SingleInstance::Start::kFirstCopy);
    QSignalSpy raised(first.get(), &SingleInstance::raiseRequested);

    SingleInstance second(QStringLiteral("demo-instance-test"));
    QVERIFY(second.Acquire() == SingleInstance::Start::kOtherCopyRuns);
    QVERIFY(raised.wait(5000));
    QCOMPARE(raised.count(), 1);

    // Another program's name is not held.
    SingleInstance other(QStringLiteral("demo-instance-test-other"));
    QVERIFY(other.Acquire() == SingleInstance::Start::kFirstCopy);

    // Once the first copy has gone, the next start is the first again.
    first.reset();
    SingleInstance third(QStringLiteral("demo-instance-test"));
    QVERIFY(third.Acquire() == SingleInstance::Start::kFirstCopy);
  }

  void bringForwardRestoresAMinimisedWindow() {
    demo_test::FakeDevice device;
    demo_test::VirtualRuntime runtime;
    demo::DemoState state;
    demo_qt_test::DesktopRecorder recorder;
    const devicebinding::LibraryLoader loader = device.Loader();
    demo_qt::DemoWindow window(state, runtime, loader, recorder.Services());
    QVERIFY(window.Open());
    window.showMinimized();
    QVERIFY(window.isMinimized());
    window.BringForward();
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
  }

  void theProgramRunsOnce() {
    // The real program, beside its device library, in the private
    // runtime folder; no unit is needed for the dialog to open.
    const QString program = QStringLiteral(VELMORA_DEMO);
    const QString raiseSocket =
        runtimeFolder_.path() + "/velmora/" + QFileInfo(program).fileName() + ".raise";
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(raiseSocket), 10000);

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(program, {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(5000)) first.kill();
  }

 private:
  QTemporaryDir runtimeFolder_;
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
