#pragma once

#include <QThread>

#include <atomic>
#include <memory>

class QTcpServer;

// A web server on the loopback device that counts who comes, answers 404 and lives on a thread
// of its own, so that it keeps answering while the test waits for the office server.
class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();

    quint16 port() const { return m_port; }
    int connections() const { return m_connections.load(); }

private:
    QThread m_thread;
    // Lives on m_thread: what runs through it runs there.
    QObject m_context;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    std::atomic<int> m_connections{0};
};
