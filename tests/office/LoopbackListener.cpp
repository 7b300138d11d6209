/*
 * Runs a small TCP server on its own thread, which counts each connection, sends a fixed 404 and
 * hangs up without reading the request. The server is made, used and deleted on that thread.
 */
#include "tests/office/LoopbackListener.h"

#include <QTcpServer>
#include <QTcpSocket>

LoopbackListener::LoopbackListener() {
    m_context.moveToThread(&m_thread);
    m_thread.start();
    // Blocks until the server listens, so the port is known when the constructor returns.
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            m_server = new QTcpServer;
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                    ++m_connections;
                    socket->write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
                    socket->disconnectFromHost();
                    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                     &QObject::deleteLater);
                }
            });
            m_server->listen(QHostAddress::LocalHost);
            m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

LoopbackListener::~LoopbackListener() {
    // Must come before quit: the blocking call needs the thread's event loop still running.
    QMetaObject::invokeMethod(
        &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}
