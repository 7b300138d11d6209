/*
 * Serves document conversion over HTTP with blocking sockets: run() gives each admitted connection
 * a detached thread, which reads requests, answers them and writes the replies in a loop. A POST
 * to /convert is judged by its head before its body is read; then a second thread waits for a slot
 * and converts while the connection's thread watches the client. These threads share one State,
 * whose mutex guards the connection sets and the count that stop() waits on. listen() must succeed
 * before run(), and stop() must return before the object is destroyed.
 */
#include "serve/HttpService.h"

#include "office/client/ServerKeeper.h"
#include "serve/ConversionQueue.h"
#include "serve/MultipartForm.h"
#include "serve/ServiceMetrics.h"
#include "serve/UploadConversion.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// A client that sends nothing for this long while a request is due loses its connection, so
// that idle or stalled connections cannot hold threads.
constexpr int kIdleSeconds = 60;
// Connections beyond those the queue can use are answered 503 and closed at once.
constexpr int kSpareConnections = 32;

// Compares without leaving the position of the first difference in the time taken.
bool sameSecret(const QByteArray& given, const QByteArray& expected) {
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    // Runs over the given bytes, so the time follows their length. The expected bytes repeat under
    // the modulus: "abcabc" against "abc" differs in no byte, and only the length flag set above
    // refuses it. The max keeps the modulus from being zero.
    for (qsizetype i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(
            given[i] ^ expected[i % std::max<qsizetype>(expected.size(), 1)]);
    return difference == 0;
}

// Copies the bytes, so the result does not depend on the parser's buffers.
QByteArray bytesOf(beast::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

ServiceAnswer jsonAnswer(int status, const QJsonObject& object) {
    ServiceAnswer answer;
    answer.status = status;
    answer.contentType = "application/json";
    answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    return answer;
}

} // namespace

// What the accept loop, the connection threads and stop() share. With 2 jobs and 8 waiting, 2 + 8
// + 32 = 42 connections may be open, so health checks and refusals still find a thread when the
// queue is full.
struct HttpService::State {
    State(const ServeOptions& serveOptions, office::ServerKeeper& officeServers, int jobs,
          int waiting)
        : options(serveOptions), servers(officeServers), queue(jobs, waiting),
          mostConnections(jobs + waiting + kSpareConnections) {}

    const ServeOptions options;
    // Held by reference: the keeper must outlive the service.
    office::ServerKeeper& servers;
    ConversionQueue queue;
    ServiceMetrics metrics;
    // No thread runs this context, since the asio calls here are all the blocking kind. It is
    // declared before the acceptor because the acceptor is built on it and must be destroyed
    // first.
    asio::io_context context;
    tcp::acceptor acceptor{context};
    std::uint16_t port = 0;
    const int mostConnections;
    // Set once by stop() and never cleared, so a stopped service cannot be run again.
    std::atomic<bool> stopping{false};
    std::atomic<bool> warm{false};

    std::mutex mutex;
    std::condition_variable connectionsChanged;
    std::set<int> idle;      // connections waiting for a request, closed by stop()
    std::set<int> uploading; // connections reading a request's body, no longer read by stop()
    // Connections that have a thread, from just before it starts until its serve() has returned.
    int open = 0;

    // Lists the connection among `reading` (idle or uploading) while it reads from its client,
    // or takes it off; false when the service stops, so that nothing more is read.
    bool setReading(std::set<int>& reading, int socket, bool listed) {
        // Checking `stopping` and listing the socket under one lock leaves no gap: either stop()
        // finds the socket in the set and shuts it down, or this call sees the flag. Sockets are
        // taken off before they are closed, so stop() cannot hit a descriptor number that was used
        // again.
        std::lock_guard lock(mutex);
        if (listed && stopping)
            return false;
        if (listed)
            reading.insert(socket);
        else
            reading.erase(socket);
        return true;
    }

    // Grows with the conversion time limit: 120 seconds gives 1 + 6 = 7, and any limit below 20
    // gives 1.
    int retryAfterSeconds() const { return 1 + options.timeoutSeconds / 20; }

    void log(const QByteArray& method, const QByteArray& path, int status, double seconds,
             const QString& detail) {
        // The path alone: neither the query nor any header (the token) is logged.
        std::fprintf(stderr, "tessaly-serve: %s %s %d %.3f s%s%s\n", method.constData(),
                     path.constData(), status, seconds, detail.isEmpty() ? "" : " ",
                     qPrintable(detail));
    }

    // Converts while watching the client: when it goes away, the conversion is cancelled.
    ServiceAnswer convertWatching(int socket, const QList<FormPart>& parts, bool json) {
        // The worker uses this flag and the locals below by reference, so this function must not
        // return before the join.
        std::atomic<bool> cancelled{false};
        // Makes the worker's end something poll() can wait for together with the client's socket.
        const int done = ::eventfd(0, EFD_CLOEXEC);
        if (done < 0)
            return errorAnswer(500, QStringLiteral("internal"),
                               QStringLiteral("no event descriptor"));
        ServiceAnswer answer;
        double seconds = 0;
        std::thread worker([&] {
            const ConversionQueue::Admission admission = queue.enter(cancelled);
            if (admission == ConversionQueue::Admission::Full) {
                // Possible although answer() found room before: other uploads may have taken it
                // while this body was arriving. It is counted as rejected after the join.
                answer = errorAnswer(503, QStringLiteral("queue-full"),
                                     QStringLiteral("Every office server is busy and the queue "
                                                    "is full; try again later."));
            } else if (admission == ConversionQueue::Admission::Cancelled) {
                // No slot was taken, so there is none to give back.
                answer = errorAnswer(503, QStringLiteral("cancelled"),
                                     QStringLiteral("The client went away."));
            } else {
                QElapsedTimer clock;
                clock.start();
                // An exception leaving the thread's function would end the whole process. Caught
                // here, it becomes a 500 and the slot is still given back below.
                try {
                    answer = convertUpload(parts, json, options.timeoutSeconds, cancelled);
                } catch (const std::exception& error) {
                    answer = errorAnswer(500, QStringLiteral("internal"),
                                         QString::fromUtf8(error.what()));
                }
                // The clock started after admission, so the time spent waiting in the queue is not
                // part of this.
                seconds = clock.nsecsElapsed() / 1e9;
                queue.leave();
                if (answer.errorKind.isEmpty())
                    metrics.converted(answer.pages, seconds);
                else
                    metrics.failed(answer.errorKind, seconds);
            }
            ::eventfd_write(done, 1);
        });
        // POLLRDHUP reports that the client closed the connection or just its sending side; both
        // count as going away. Plain input on the socket is not asked for, so bytes of a further
        // request do not wake the loop.
        pollfd watched[2] = {{socket, POLLRDHUP, 0}, {done, POLLIN, 0}};
        for (;;) {
            if (::poll(watched, 2, -1) < 0 && errno != EINTR)
                break;
            // Looked at before the socket, so a client that leaves just as the conversion ends
            // cancels nothing.
            if (watched[1].revents & POLLIN)
                break;
            if (watched[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) {
                // The flag must be set before the queue is told, because a woken waiter reads it
                // again. The same flag reaches a conversion already running through
                // convertUpload().
                cancelled = true;
                queue.cancelledChanged();
                // poll() skips a negative descriptor. Left in, the hang-up would be reported again
                // at once in every round and the loop would spin until the conversion ended.
                watched[0].fd = -1; // only the end of the conversion from now on
            }
        }
        // After the join the worker's writes to `answer` are complete and visible to this thread.
        worker.join();
        ::close(done);
        if (answer.errorKind == QLatin1String("queue-full"))
            metrics.rejected(answer.errorKind);
        return answer;
    }

    // The answer to the request whose head `parser` has read; reads its body where one is
    // wanted.
    ServiceAnswer answer(http::request_parser<http::string_body>& parser, int socket,
                         tcp::socket& stream, beast::flat_buffer& buffer) {
        const auto& head = parser.get();
        const QByteArray target = bytesOf(head.target());
        // "/convert?x=1" is routed, like its log line, as "/convert".
        const QByteArray path = target.split('?').first();
        const bool get = head.method() == http::verb::get || head.method() == http::verb::head;
        if (path == "/health" && get)
            return jsonAnswer(200, {{"status", "live"}});
        if (path == "/ready" && get) {
            // Not ready while the queue is full either, so this can change back and forth under
            // load, unlike /health, which answers 200 whatever the state.
            const bool ready = warm && !queue.full() && !stopping;
            return jsonAnswer(ready ? 200 : 503, {{"status", ready ? "ready" : "not ready"},
                                                  {"officeServers", servers.running()},
                                                  {"queued", queue.waiting()}});
        }
        if (path == "/metrics" && get) {
            ServiceAnswer answer;
            answer.contentType = "text/plain; version=0.0.4";
            answer.body = metrics.text(queue.waiting(), queue.running(), servers.running());
            return answer;
        }
        if (path != "/convert")
            return errorAnswer(404, QStringLiteral("not-found"),
                               QStringLiteral("No such resource: use POST /convert."));
        if (head.method() != http::verb::post)
            return errorAnswer(405, QStringLiteral("method-not-allowed"),
                               QStringLiteral("/convert takes POST."));
        if (options.token) {
            const QByteArray given = bytesOf(head[http::field::authorization]);
            // A missing header reads as empty and fails the first test. "Bearer " is 7 characters
            // long, so mid(7) leaves the token. This comes before the body is read, so a refused
            // upload costs no memory for its contents.
            if (!given.startsWith("Bearer ") ||
                !sameSecret(given.mid(7).trimmed(), *options.token)) {
                metrics.rejected(QStringLiteral("unauthorized"));
                return errorAnswer(401, QStringLiteral("unauthorized"),
                                   QStringLiteral("POST /convert needs 'Authorization: Bearer' "
                                                  "with the service's token."));
            }
        }
        // Spares reading a body that could not be converted now. It reserves nothing:
        // ConversionQueue::enter() decides again once the body is here.
        if (queue.full()) {
            metrics.rejected(QStringLiteral("queue-full"));
            return errorAnswer(503, QStringLiteral("queue-full"),
                               QStringLiteral("Every office server is busy and the queue is "
                                              "full; try again later."));
        }
        const QByteArray boundary = formBoundary(bytesOf(head[http::field::content_type]));
        if (boundary.isEmpty())
            return errorAnswer(400, QStringLiteral("bad-request"),
                               QStringLiteral("POST /convert takes multipart/form-data."));
        // Only now is the body worth having: the client waiting on 100-continue sends it.
        if (beast::iequals(head[http::field::expect], "100-continue")) {
            http::response<http::empty_body> proceed{http::status::continue_, head.version()};
            // The result is not needed: a connection that broke here shows itself in the read that
            // follows.
            beast::error_code ignored;
            http::write(stream, proceed, ignored);
        }
        beast::error_code error;
        // While listed, the socket can have its receiving side shut by stop(), which ends a read
        // that would otherwise wait for the client.
        if (setReading(uploading, socket, true)) {
            http::read(stream, buffer, parser, error);
            setReading(uploading, socket, false);
        }
        // Stopped before or while the body came: the client may send it again elsewhere.
        if (stopping && !parser.is_done())
            return errorAnswer(503, QStringLiteral("stopping"),
                               QStringLiteral("The service is stopping; try again later."));
        // Reached by a body without a declared length, such as a chunked one, that grows past the
        // limit. A declared length over the limit already fails in serve(), when the head is read.
        // The shift turns bytes into MiB: 52428800 becomes 50.
        if (error == http::error::body_limit) {
            metrics.rejected(QStringLiteral("too-large"));
            return errorAnswer(413, QStringLiteral("too-large-upload"),
                               QStringLiteral("The request is larger than %1 MiB.")
                                   .arg(options.maxUploadBytes >> 20));
        }
        if (error)
            return errorAnswer(400, QStringLiteral("bad-request"),
                               QStringLiteral("The request could not be read: %1")
                                   .arg(QString::fromStdString(error.message())));
        const std::string& body = parser.get().body();
        // fromRawData() makes a view without copying, so an upload is not doubled in memory while
        // it is split; the view holds only as long as the parser's body.
        const std::optional<QList<FormPart>> parts = parseMultipartForm(
            QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())), boundary);
        if (!parts)
            return errorAnswer(400, QStringLiteral("bad-request"),
                               QStringLiteral("The multipart/form-data body is malformed."));
        // Copies: the parts must not point into the parser's body past this call.
        QList<FormPart> owned;
        // Built from pointer and size on purpose: copying a QByteArray made by fromRawData() would
        // share the same foreign memory.
        for (const FormPart& part : *parts)
            owned << FormPart{QByteArray(part.name.constData(), part.name.size()), part.fileName,
                              QByteArray(part.content.constData(), part.content.size())};
        // A plain search in the header: "text/html, application/json;q=0.5" selects JSON too,
        // whatever the weights say.
        const bool json = bytesOf(head[http::field::accept]).contains("application/json");
        return convertWatching(socket, owned, json);
    }

    void serve(tcp::socket stream) {
        const int socket = stream.native_handle();
        const timeval idleLimit{kIdleSeconds, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &idleLimit, sizeof idleLimit);
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Outlives the single request, because a read may already bring in the first bytes of the
        // next one, which the following round must find here.
        beast::flat_buffer buffer;
        for (;;) {
            if (!setReading(idle, socket, true))
                break;
            // A Beast parser reads one message only, so each round needs a new one with its limits
            // set before reading.
            http::request_parser<http::string_body> parser;
            parser.header_limit(16 * 1024);
            parser.body_limit(static_cast<std::uint64_t>(options.maxUploadBytes));
            beast::error_code error;
            http::read_header(stream, buffer, parser, error);
            setReading(idle, socket, false);
            // These mean that the client left, fell silent or was shut down by stop(), so nobody
            // is owed an answer. A malformed head, or one cut off by the client's close, goes on
            // to the 400 below.
            if (error == http::error::end_of_stream || error == asio::error::eof ||
                error == asio::error::connection_reset || error == asio::error::would_block ||
                error == asio::error::try_again || error == asio::error::timed_out ||
                error == asio::error::operation_aborted ||
                (error && buffer.size() == 0 && !parser.got_some()))
                break;
            // Started once the head is in, so the logged time leaves out the idle wait but
            // includes the upload, the queue and the sending of the answer.
            QElapsedTimer clock;
            clock.start();
            ServiceAnswer reply;
            // The declared length alone exceeded the limit; no body has been read.
            if (error == http::error::body_limit) {
                metrics.rejected(QStringLiteral("too-large"));
                reply = errorAnswer(413, QStringLiteral("too-large-upload"),
                                    QStringLiteral("The request is larger than %1 MiB.")
                                        .arg(options.maxUploadBytes >> 20));
            } else if (error) {
                reply = errorAnswer(400, QStringLiteral("bad-request"),
                                    QString::fromStdString(error.message()));
            } else {
                reply = answer(parser, socket, stream, buffer);
            }
            // A body left unread cannot be skipped reliably: the connection ends after the answer.
            const bool keepOpen =
                !error && parser.is_done() && parser.get().keep_alive() && !stopping;
            // Beast writes HTTP/1.1 as 11, which is used when the request gave no version.
            http::response<http::string_body> response{
                static_cast<http::status>(reply.status),
                parser.get().version() ? parser.get().version() : 11};
            response.set(http::field::server, "tessaly-serve");
            response.set(http::field::content_type,
                         std::string(reply.contentType.constData(),
                                     static_cast<std::size_t>(reply.contentType.size())));
            if (reply.status == 503)
                response.set(http::field::retry_after, std::to_string(retryAfterSeconds()));
            if (reply.status == 401)
                response.set(http::field::www_authenticate, "Bearer");
            // answer() treats HEAD like GET, but a body sent here would be taken by the client for
            // the start of the next answer.
            if (parser.get().method() != http::verb::head)
                response.body().assign(reply.body.constData(),
                                       static_cast<std::size_t>(reply.body.size()));
            response.keep_alive(keepOpen);
            // Sets the length header from the body, so it must come after the body is assigned.
            response.prepare_payload();
            beast::error_code written;
            http::write(stream, response, written);
            const QByteArray target = bytesOf(parser.get().target());
            log(bytesOf(parser.get().method_string()), target.split('?').first(), reply.status,
                clock.nsecsElapsed() / 1e9, reply.errorKind);
            if (written || !keepOpen)
                break;
        }
        beast::error_code ignored;
        stream.shutdown(tcp::socket::shutdown_send, ignored);
        // What the client still sends (an unread body) is read away for a moment, so that the
        // answer reaches it before the connection is closed.
        char sink[16384];
        const timeval drainLimit{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &drainLimit, sizeof drainLimit);
        // Reads at most 256 times 16 KiB, which is 4 MiB, and stops earlier when the client closes
        // or sends nothing for a second.
        for (int i = 0; i < 256 && ::recv(socket, sink, sizeof sink, 0) > 0; ++i) {
        }
        stream.close(ignored);
    }
};

HttpService::HttpService(const ServeOptions& options, office::ServerKeeper& servers, int jobs,
                         int queue)
    : m_state(std::make_unique<State>(options, servers, jobs, queue)) {}

// Defined here because deleting State needs its full definition. It stops nothing itself: detached
// threads refer to State until stop() has seen them all end.
HttpService::~HttpService() = default;

bool HttpService::listen(QString& error) {
    State& s = *m_state;
    beast::error_code code;
    const asio::ip::address address = asio::ip::make_address(s.options.host.toStdString(), code);
    if (code) {
        error = QStringLiteral("'%1' is not an IP address").arg(s.options.host);
        return false;
    }
    const tcp::endpoint endpoint(address, s.options.port);
    // Each step runs only if the one before succeeded, so `code` keeps the first failure for the
    // message. Address reuse must be set before bind() to have an effect on it, and lets a restart
    // bind while old connections are still winding down.
    s.acceptor.open(endpoint.protocol(), code);
    if (!code)
        s.acceptor.set_option(tcp::acceptor::reuse_address(true), code);
    if (!code)
        s.acceptor.bind(endpoint, code);
    if (!code)
        s.acceptor.listen(asio::socket_base::max_listen_connections, code);
    if (code) {
        error = QStringLiteral("cannot listen on %1:%2: %3")
                    .arg(s.options.host)
                    .arg(s.options.port)
                    .arg(QString::fromStdString(code.message()));
        return false;
    }
    // Asked from the socket, because a configured port of 0 lets the system choose one.
    s.port = s.acceptor.local_endpoint().port();
    return true;
}

std::uint16_t HttpService::port() const {
    return m_state->port;
}

void HttpService::setWarm() {
    // Affects /ready alone; /convert accepts uploads before this is set.
    m_state->warm = true;
}

void HttpService::run() {
    State& s = *m_state;
    while (!s.stopping) {
        beast::error_code error;
        tcp::socket stream = s.acceptor.accept(error);
        if (error) {
            // stop() sets the flag before it shuts the acceptor down, so the failure it causes
            // ends the loop, while a failed accept at another time is passed over.
            if (s.stopping)
                break;
            continue;
        }
        {
            std::lock_guard lock(s.mutex);
            // Accepted while stop() ran: stop() may already have seen no connection open and
            // returned, so this one must not get a thread that outlives the service.
            if (s.stopping) {
                stream.close(error);
                break;
            }
            if (s.open >= s.mostConnections) {
                // Too many at once: told so, without a thread of its own.
                const std::string body = "{\"error\":\"queue-full\",\"reason\":\"Too many "
                                         "connections; try again later.\"}\n";
                const std::string busy =
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                    "Retry-After: " +
                    std::to_string(s.retryAfterSeconds()) +
                    "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n" + body;
                asio::write(stream, asio::buffer(busy), error);
                stream.close(error);
                continue;
            }
            // Counted under the same lock that checked `stopping` and before the thread exists, so
            // stop() cannot see zero while this connection is about to start.
            ++s.open;
        }
        std::thread([&s, stream = std::move(stream)]() mutable {
            s.serve(std::move(stream));
            // Held through the notification, so that stop() cannot return, and State be destroyed,
            // while the condition variable is still being used.
            std::lock_guard lock(s.mutex);
            --s.open;
            s.connectionsChanged.notify_all();
        }).detach();
    }
}

void HttpService::stop() {
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    // Set under the mutex, so each connection is either already in the sets and the count below or
    // will see the flag.
    s.stopping = true;
    // Wakes accept(); the acceptor itself is closed by its own thread's end.
    ::shutdown(s.acceptor.native_handle(), SHUT_RDWR);
    for (int socket : s.idle)
        ::shutdown(socket, SHUT_RDWR);
    // An upload that is still coming would hold the stop as long as its client pleases; it is
    // read no further and answered that the service stops.
    for (int socket : s.uploading)
        ::shutdown(socket, SHUT_RD);
    // Waiting releases the mutex, which the threads need to leave the sets and lower the count. A
    // connection that is converting is in neither set, so its conversion runs to its end and is
    // answered first.
    s.connectionsChanged.wait(lock, [&] { return s.open == 0; });
}
