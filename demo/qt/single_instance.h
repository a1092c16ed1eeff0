// One running copy of the demo per user session. The first copy holds the
// platform layer's instance lock (a lock file in the per-user runtime
// folder) and listens on a local socket beside it; a later copy finds the
// lock held, connects to that socket so the first copy comes forward, and
// ends.
#pragma once

#include <QObject>
#include <QString>

#include "platform/thread.h"

class QLocalServer;

namespace demo_qt {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Start {
    kFirstCopy,      // this copy runs; raiseRequested is emitted on later starts
    kOtherCopyRuns,  // another copy has been asked to come forward: end now
    kNoLock,         // the lock could not be made; run without the check
  };

  explicit SingleInstance(QString programName);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Start Acquire();

 signals:
  void raiseRequested();

 private:
  void Listen(const QString& socketPath);
  static bool PokeRunningCopy(const QString& socketPath);

  QString programName_;
  platform::InstanceLock lock_ = nullptr;
  QLocalServer* server_ = nullptr;
};

}  // namespace demo_qt
