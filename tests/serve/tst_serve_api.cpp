// tessaly-serve as a client sees it: each status of its contract, on a free port of 127.0.0.1.
#include "tests/office/DocxFixtures.h"

#include <QDir>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <csignal>

namespace {

using Fields = QList<std::pair<QByteArray, QByteArray>>;

// The status stays 0 when no HTTP answer came, for example when the connection was refused. A body
// that is no JSON object gives an empty object, so looking up a key in it yields an empty string
// or 0 and the comparison fails without a crash.
struct Answer {
    int status = 0;
    QByteArray contentType;
    QByteArray retryAfter;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// The names of the entries of a ZIP archive, in its order.
QStringList zipNames(const QByteArray& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 before the error tells libzip not to free the buffer. The archive reads straight from
    // the caller's bytes, which must live until zip_close.
    zip_source_t* source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    QStringList names;
    if (!archive) {
        // A successful open hands the source over to the archive, and zip_close frees it. After a
        // failed open it still belongs to this function.
        if (source)
            zip_source_free(source);
        // A name no archive here would have makes the comparison fail with a readable text.
        return {QStringLiteral("(not a ZIP archive)")};
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
    zip_close(archive);
    return names;
}

// One running tessaly-serve.
class Service {
public:
    // Starts the program and blocks until it has told its port. If it ends early or stays silent
    // for 60 seconds, the port stays 0, which a test can check before it asks anything. The limit
    // holds for each wait, not for their sum.
    explicit Service(const QStringList& arguments, const QString& temporary) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Puts the service's temporary files in a folder of the test's own, where leftByRequests()
        // can look for them.
        environment.insert("TMPDIR", temporary);
        m_process.setProcessEnvironment(environment);
        // It says where it listens on standard error.
        m_process.setReadChannel(QProcess::StandardError);
        // Port 0 lets the system pick a free port, so tests can run side by side. The real number
        // is known only from what the service prints.
        m_process.start(QStringLiteral(TESSALY_SERVE_PATH),
                        QStringList{"--listen", "127.0.0.1:0"} + arguments);
        static const QRegularExpression listening(
            QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        // Output may arrive in pieces, so the expression is tried on all that came so far.
        QByteArray said;
        while (m_port == 0 && m_process.waitForReadyRead(60000)) {
            said += m_process.readAllStandardError();
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(said));
            if (match.hasMatch())
                m_port = match.captured(1).toInt();
        }
    }
    // A test that fails returns early with the service still running. It is killed and waited for
    // here, before the QProcess itself goes.
    ~Service() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    int port() const { return m_port; }
    QProcess& process() { return m_process; }

    Answer get(const QString& path) {
        QNetworkRequest request(url(path));
        return wait(m_network.get(request));
    }
    // POST /convert with the document as "file" and the fields as parts.
    Answer convert(const QByteArray& document, const Fields& fields = {},
                   const Fields& headers = {}) {
        return wait(startConvert(document, fields, headers));
    }
    // Returns as soon as the request is made; its bytes travel only while an event loop runs. The
    // caller has to give the reply to wait() or delete it, which deletes the form too.
    QNetworkReply* startConvert(const QByteArray& document, const Fields& fields = {},
                                const Fields& headers = {}) {
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"file\"; filename=\"report.docx\"");
        file.setBody(document);
        form->append(file);
        for (const auto& [name, value] : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           "form-data; name=\"" + name + "\"");
            part.setBody(value);
            form->append(part);
        }
        QNetworkRequest request(url("/convert"));
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = m_network.post(request, form);
        // The form is read while the request is being sent, so it must outlive this function. As
        // the reply's child it goes when the reply does.
        form->setParent(reply);
        return reply;
    }
    // Needs no Service, only a reply, and may be called long after the request began. It takes the
    // reply over: the caller must not use it afterwards.
    static Answer wait(QNetworkReply* reply) {
        // A reply that has finished will not send its signal again, and the loop would then never
        // end.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        Answer answer;
        // Statuses such as 404 or 503 count as errors to Qt, yet the attribute and the body are
        // there all the same.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->rawHeader("Content-Type");
        answer.retryAfter = reply->rawHeader("Retry-After");
        answer.body = reply->readAll();
        reply->deleteLater();
        return answer;
    }
    // Finds the line "name value" and returns the value; labels in braces are part of the name.
    // For "tessaly_pages_total 6" the name has 19 characters, so the number starts at 20. The
    // blank in the comparison keeps a longer name with the same beginning out. Without such a line
    // the result is -1, which cannot be mistaken for a counter at 0.
    int metric(const QByteArray& name) {
        for (const QByteArray& line : get("/metrics").body.split('\n'))
            if (line.startsWith(name + ' '))
                return line.mid(name.size() + 1).toInt();
        return -1;
    }

private:
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    QProcess m_process;
    QNetworkAccessManager m_network;
    // 0 until the service has said where it listens.
    int m_port = 0;
};

} // namespace

// Each test starts a service of its own, so the counters begin anew and exact numbers can be
// expected. The temporary folder is shared by all of them: what one test leaves there would show
// up in the next.
class ServeApiTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir temporary; // the service's TMPDIR: nothing of a request may stay there
    QTemporaryDir work;
    QString token;

    // Takes files and folders alike. The tests call it while the service runs or after it has
    // ended normally, so an empty list means the service tidied up by itself.
    QStringList leftByRequests() const {
        return QDir(temporary.path())
            .entryList({"tessaly-serve-*"}, QDir::AllEntries | QDir::Hidden);
    }

private slots:
    void initTestCase() {
        token = work.filePath("token");
        // The file ends with a line break and the header sent later does not, so the break must
        // not count as part of the token.
        QVERIFY(fixtures::writeFile(token, "s3cret-token\n"));
    }

    void answersEachCaseWithItsStatus_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        using Fields = QList<std::pair<QByteArray, QByteArray>>;
        // A sound document, so that in the next rows the field is the only thing to object to.
        const QByteArray twoPages = fixtures::portraitPages(2);
        QTest::newRow("not a Word document") << QByteArray("just some text, not a document")
                                             << Fields{} << 400 << "not-a-word-document";
        QTest::newRow("bad option") << twoPages << Fields{{"size", "huge"}} << 400 << "bad-option";
        // A field the service does not know is refused, not passed over.
        QTest::newRow("unknown field")
            << twoPages << Fields{{"output", "/etc"}} << 400 << "bad-option";
        // Half the bytes still begin like a Word document, so the answer is 422 for a document
        // that cannot be read, not 400 for something else than a document.
        QTest::newRow("damaged") << twoPages.left(twoPages.size() / 2) << Fields{} << 422
                                 << "damaged";
        QTest::newRow("password-protected")
            << fixtures::passwordProtected() << Fields{} << 422 << "password-protected";
    }
    void answersEachCaseWithItsStatus() {
        QFETCH(QByteArray, document);
        QFETCH(Fields, fields);
        QFETCH(int, status);
        QFETCH(QString, error);
        Service service({"--jobs", "1"}, temporary.path());
        QVERIFY(service.port() > 0);
        const Answer answer = service.convert(document, fields);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.contentType, QByteArray("application/json"));
        QCOMPARE(answer.json()["error"].toString(), error);
        // The word in "error" is fixed and compared exactly; the reason is prose, so it need only
        // be there.
        QVERIFY(!answer.json()["reason"].toString().isEmpty());
        QCOMPARE(leftByRequests(), QStringList());
    }

    void convertsToPicturesNamedAsOnDisk() {
        Service service({"--jobs", "1"}, temporary.path());
        QCOMPARE(service.get("/health").status, 200);
        // Asks again until the answer is 200. The service can be alive, as /health shows, before
        // it is able to convert.
        QTRY_COMPARE_WITH_TIMEOUT(service.get("/ready").status, 200, 120000);
        const Answer zip = service.convert(fixtures::portraitPages(3), {{"size", "small"}});
        QCOMPARE(zip.status, 200);
        QCOMPARE(zip.contentType, QByteArray("application/zip"));
        QCOMPARE(zipNames(zip.body), (QStringList{"1.jpg", "2.jpg", "3.jpg"}));

        // "2-" means from page 2 to the end: of three pages the second and third are drawn.
        // "pages" still tells the document's 3, while "pictures" holds 2, and the first of them
        // keeps its page number in its name.
        const Answer json = service.convert(fixtures::portraitPages(3),
                                            {{"format", "png"}, {"width", "300"}, {"pages", "2-"}},
                                            {{"Accept", "application/json"}});
        QCOMPARE(json.status, 200);
        QCOMPARE(json.contentType, QByteArray("application/json"));
        QCOMPARE(json.json()["pages"].toInt(), 3);
        const QJsonArray pictures = json.json()["pictures"].toArray();
        QCOMPARE(pictures.size(), 2);
        QCOMPARE(pictures[0].toObject()["name"].toString(), QStringLiteral("2.png"));
        // The picture travels as Base64 inside the JSON. Data that is no PNG gives a null image,
        // whose width is 0.
        const QImage second = QImage::fromData(
            QByteArray::fromBase64(pictures[0].toObject()["data"].toString().toLatin1()), "PNG");
        QCOMPARE(second.width(), 300);

        // All three pages fit on one grid sheet, so the archive has a single entry, numbered by
        // sheet and not by page.
        const Answer sheets =
            service.convert(fixtures::portraitPages(3), {{"layout", "grid=2"}, {"size", "small"}});
        QCOMPARE(sheets.status, 200);
        QCOMPARE(zipNames(sheets.body), (QStringList{"grid-1.jpg"}));

        QCOMPARE(service.metric("tessaly_documents_total{outcome=\"converted\"}"), 3);
        // The three answers held 3, 2 and 1 pictures, which makes 6. The documents' own pages
        // would make 9.
        QCOMPARE(service.metric("tessaly_pages_total"), 6);
        QCOMPARE(service.metric("tessaly_conversion_seconds_count"), 3);
        QCOMPARE(service.get("/nowhere").status, 404);
        // The path exists but takes only POST, hence 405 and not 404.
        QCOMPARE(service.get("/convert").status, 405);
        QCOMPARE(leftByRequests(), QStringList());
    }

    void aTooLargeUploadIsRefusedUnread() {
        Service service({"--jobs", "1", "--max-upload", "1"}, temporary.path());
        // 2 << 20 is 2097152 bytes, over the limit given. The bytes are no Word document either,
        // which would be a 400, so a 413 shows that the size is judged first.
        const Answer answer = service.convert(QByteArray(2 << 20, 'x'));
        QCOMPARE(answer.status, 413);
        QCOMPARE(answer.json()["error"].toString(), QStringLiteral("too-large-upload"));
        QCOMPARE(service.metric("tessaly_rejected_total{kind=\"too-large\"}"), 1);
    }

    void aTokenIsAskedForWhenGiven() {
        Service service({"--jobs", "1", "--token-file", token}, temporary.path());
        QCOMPARE(service.convert(fixtures::portraitPages(1)).status, 401);
        // The wrong token is as long as the right one, 12 characters, so its length alone does not
        // give it away.
        QCOMPARE(
            service
                .convert(fixtures::portraitPages(1), {}, {{"Authorization", "Bearer wrong-token!"}})
                .status,
            401);
        QCOMPARE(
            service
                .convert(fixtures::portraitPages(1), {}, {{"Authorization", "Bearer s3cret-token"}})
                .status,
            200);
        // Probes need none.
        QCOMPARE(service.get("/health").status, 200);
        service.process().terminate();
        // Once the process has ended, nothing more can be added to its output, and the next line
        // sees all that came after the constructor stopped reading.
        QVERIFY(service.process().waitForFinished());
        QVERIFY(!service.process().readAllStandardError().contains("s3cret"));
    }

    // One server, no waiting room: while a document converts, the next is turned away with a
    // time to come back; a document over its time gets 504; and SIGTERM lets what runs end.
    void aFullQueueTimeoutsAndStopping() {
        // The document's time is long enough for the requests below to come while it converts,
        // on a loaded machine too.
        Service service({"--jobs", "1", "--queue", "0", "--timeout", "10"}, temporary.path());
        // Waits for the warm-up first, so that the slow document gets the one job at once.
        QTRY_COMPARE_WITH_TIMEOUT(service.get("/ready").status, 200, 120000);
        QNetworkReply* slow = service.startConvert(fixtures::slowDocument());
        // The polling also runs the event loop that sends the request. Only when the counter is 1
        // is the job surely taken, and the next document surely one too many.
        QTRY_COMPARE_WITH_TIMEOUT(service.metric("tessaly_conversions_running"), 1, 60000);
        QCOMPARE(service.get("/ready").status, 503);
        const Answer busy = service.convert(fixtures::portraitPages(1));
        QCOMPARE(busy.status, 503);
        QCOMPARE(busy.json()["error"].toString(), QStringLiteral("queue-full"));
        // toInt() gives 0 for a missing or unreadable header, so this also checks that the header
        // is there.
        QVERIFY(busy.retryAfter.toInt() > 0);

        ::kill(static_cast<pid_t>(service.process().processId()), SIGTERM);
        // The signal came while the document was converting. It still gets its own answer, 504
        // after its 10 seconds, and not a broken connection.
        const Answer timedOut = Service::wait(slow);
        QCOMPARE(timedOut.status, 504);
        QCOMPARE(timedOut.json()["error"].toString(), QStringLiteral("timed-out"));
        // The service may have ended, and its end been seen, while the answer was awaited.
        if (service.process().state() != QProcess::NotRunning)
            QVERIFY(service.process().waitForFinished(60000));
        // A process killed by the signal would count as CrashExit. NormalExit with code 0 shows
        // that the service handled SIGTERM and ended by itself.
        QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.process().exitCode(), 0);
        QCOMPARE(leftByRequests(), QStringList());
    }

    void anUploadStillComingDoesNotHoldTheStop() {
        Service service({"--jobs", "1", "--timeout", "5"}, temporary.path());
        // A bare socket, because QNetworkAccessManager would send the body to its end and this
        // test has to stop in the middle.
        QTcpSocket client;
        client.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(service.port()));
        QVERIFY(client.waitForConnected(60000));
        // The head promises 100000 bytes, of which only 5 will follow. "Expect: 100-continue"
        // makes the service say when it has accepted the head, so the test need not guess the
        // moment.
        client.write("POST /convert HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Content-Type: multipart/form-data; boundary=b\r\n"
                     "Content-Length: 100000\r\nExpect: 100-continue\r\n\r\n");
        // The head is read and accepted: the service now waits for the body.
        QByteArray said;
        while (!said.contains("\r\n\r\n") && client.waitForReadyRead(60000))
            said += client.readAll();
        QVERIFY2(said.startsWith("HTTP/1.1 100"), said.constData());
        client.write("--b\r\n");
        // The bytes must have left the socket's buffer before the signal is sent.
        QVERIFY(client.waitForBytesWritten(60000));

        ::kill(static_cast<pid_t>(service.process().processId()), SIGTERM);
        // Drops the interim 100 answer, so that the final one is at the beginning of the text.
        said.clear();
        // Ends when the service closes the connection, or after 60 seconds without a byte.
        while (client.waitForReadyRead(60000))
            said += client.readAll();
        QVERIFY2(said.startsWith("HTTP/1.1 503"), said.constData());
        QVERIFY(said.contains("\"error\":\"stopping\""));
        // waitForFinished() returns false for a process that has already ended, which would fail
        // the test for no reason.
        if (service.process().state() != QProcess::NotRunning)
            QVERIFY(service.process().waitForFinished(60000));
        QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.process().exitCode(), 0);
    }

    void aClientThatGoesAwayLeavesNothing() {
        Service service({"--jobs", "1", "--timeout", "5"}, temporary.path());
        QTRY_COMPARE_WITH_TIMEOUT(service.get("/ready").status, 200, 120000);
        QNetworkReply* slow = service.startConvert(fixtures::slowDocument());
        QTRY_COMPARE_WITH_TIMEOUT(service.metric("tessaly_conversions_running"), 1, 60000);
        // Closes the connection in the middle of the conversion. wait() never sees this reply, so
        // it is deleted here.
        slow->abort();
        slow->deleteLater();
        // The counter falls only after the service has let go of the job; looking for leftovers
        // sooner would be a race.
        QTRY_COMPARE_WITH_TIMEOUT(service.metric("tessaly_conversions_running"), 0, 60000);
        QCOMPARE(leftByRequests(), QStringList());
        // With a single job, another conversion succeeds only if the abandoned one gave its place
        // back.
        QCOMPARE(service.convert(fixtures::portraitPages(1)).status, 200);
    }
};

QTEST_GUILESS_MAIN(ServeApiTest)
#include "tst_serve_api.moc"
