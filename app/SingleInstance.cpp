#include "app/SingleInstance.h"

#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <utility>

namespace {

const QByteArray kActivateRequest = "activate\n";
const QByteArray kActivateReply = "ok\n";

// A second start must end within a second, so the waits are short: a live instance accepts at
// once, and a stale socket refuses at once.
constexpr int kConnectTimeoutMs = 300;
constexpr int kReplyTimeoutMs = 500;

} // namespace

SingleInstance::SingleInstance(QString serverPath, QObject* parent)
    : QObject(parent), m_serverPath(std::move(serverPath)) {
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

QString SingleInstance::serverPathFor(const QString& instanceName) {
    // The runtime folder is the user's own (mode 0700), so no other user can stand in for a
    // running instance or remove its socket.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u'/' + instanceName;
}

bool SingleInstance::claim() {
    // Two starts at the same moment would otherwise both find no server and both listen, the
    // later one removing the earlier one's socket. A lock left by a crashed start goes stale.
    QLockFile lock(m_serverPath + QStringLiteral(".lock"));
    lock.tryLock(2000);

    if (askRunningInstance())
        return false;
    QLocalServer::removeServer(m_serverPath);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // Failing to listen leaves the program running without the guard, as a failed guard should.
    m_server.listen(m_serverPath);
    return true;
}

bool SingleInstance::askRunningInstance() const {
    QLocalSocket socket;
    socket.connectToServer(m_serverPath);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kActivateRequest);
    socket.waitForBytesWritten(kReplyTimeoutMs);
    // The reply only tells that the request was read; the running instance is there either way.
    socket.waitForReadyRead(kReplyTimeoutMs);
    return true;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // Only a short request is ever sent; anything longer is not ours.
                if (socket->bytesAvailable() > kActivateRequest.size())
                    socket->abort();
                return;
            }
            if (socket->readLine() == kActivateRequest) {
                emit activationRequested();
                socket->write(kActivateReply);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}
