// SingleInstance: the instance lock, and the local socket through which a
// second start asks the running copy to come forward.
#include "single_instance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <string>
#include <utility>

#include "platform/posix/runtime_folder.h"

namespace demo_qt {
namespace {

constexpr int kPokeTimeoutMs = 2000;  // a running copy answers at once; give up after this

// The socket sits in the runtime folder, which only this user can enter.
bool RaiseSocketPath(const QString& programName, QString* path) {
  std::string folder;
  if (!platform::posix::PrepareRuntimeFolder(&folder)) return false;
  *path = QString::fromStdString(folder) + '/' + programName + QStringLiteral(".raise");
  return true;
}

}  // namespace

SingleInstance::SingleInstance(QString programName) : programName_(std::move(programName)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();  // removes the socket file
  platform::ReleaseInstanceLock(lock_);
}

SingleInstance::Start SingleInstance::Acquire() {
  QString socketPath;
  if (!RaiseSocketPath(programName_, &socketPath)) return Start::kNoLock;
  const std::string name = programName_.toStdString();
  switch (platform::AcquireInstanceLock(name.c_str(), &lock_)) {
    case platform::InstanceLockResult::kAcquired:
      Listen(socketPath);
      return Start::kFirstCopy;
    case platform::InstanceLockResult::kAlreadyHeld:
      // The running copy may still be starting and not yet listen: it
      // then comes up in front anyway, and this copy ends all the same.
      PokeRunningCopy(socketPath);
      return Start::kOtherCopyRuns;
    case platform::InstanceLockResult::kUnavailable:
      break;
  }
  return Start::kNoLock;
}

void SingleInstance::Listen(const QString& socketPath) {
  // We hold the lock, so a socket file there was left by a copy that
  // ended without cleaning up.
  QLocalServer::removeServer(socketPath);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath)) return;  // later starts then just end
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
      // The connection itself is the request.
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      peer->disconnectFromServer();
      emit raiseRequested();
    }
  });
}

bool SingleInstance::PokeRunningCopy(const QString& socketPath) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(kPokeTimeoutMs)) return false;
  socket.disconnectFromServer();
  return true;
}

}  // namespace demo_qt
