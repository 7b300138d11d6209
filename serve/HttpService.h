#pragma once

#include "serve/ServeOptions.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace office {
class ServerKeeper;
}

// The HTTP side of tessaly-serve: one thread per connection, each request's head read and
// checked (size, token, queue) before its body is, uploads admitted through the queue, the
// client watched while its upload converts, and the answer written.
class HttpService {
public:
    // `jobs` uploads convert at once, `queue` more may wait; `servers` are the office servers
    // the conversions use, counted on /ready and /metrics.
    HttpService(const ServeOptions& options, office::ServerKeeper& servers, int jobs, int queue);
    ~HttpService();

    // Binds and listens; false with `error` set when it cannot.
    bool listen(QString& error);
    std::uint16_t port() const;
    // Accepts connections until stop() is called.
    void run();
    // Stops accepting, closes the connections that wait for a request, lets those that convert
    // finish or time out, and returns once every connection is closed. From any thread.
    void stop();
    // An office server has started: /ready may say so.
    void setWarm();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
