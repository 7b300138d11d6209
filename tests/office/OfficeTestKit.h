#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfDocument>
#include <QString>
#include <QStringList>

#include "office/client/OfficeServer.h"

#include <memory>

class QTemporaryDir;

namespace office {
class ServerKeeper;
}

// What the office tests look at in a page the server handed out (a one-page PDF), and how they
// look at the server's processes.
namespace office_test {

// The office servers of one test class, answering to "Word.Application": made anew, the old ones
// ended, whenever a test wants fresh servers or other options, and ended with the class.
class TestServers {
public:
    TestServers();
    ~TestServers();
    TestServers(const TestServers&) = delete;
    TestServers& operator=(const TestServers&) = delete;

    // Ends the servers there are and registers a keeper of new ones, started with `options`.
    void renew(office::OfficeServerOptions options = {});
    // Ends the servers there are; the next are started with the same options.
    void restart();
    // Ends every server; "Word.Application" is then not registered.
    void end();
    office::ServerKeeper& keeper() const { return *m_keeper; }
    // The process id of the one server that runs now, lent or waiting: 0 when none or several
    // run.
    long onlyServerPid() const;

private:
    std::unique_ptr<office::ServerKeeper> m_keeper;
};

// A page the server handed out, loaded for looking at.
struct LoadedPdf {
    QBuffer buffer;
    QPdfDocument document;
    explicit LoadedPdf(const QByteArray& bytes) {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
};

// Writes a fixture into `folder` and gives its path; a fixture that cannot be written ends
// the test run.
QString writeFixture(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes);

// Converts a good two-page document (written into `folder`) through the server, to show that a
// failure before it did not spoil what follows; a failed check fails the calling test.
void verifyNextDocumentConverts(const QTemporaryDir& folder);

// The page's text, as a PDF reader extracts it.
QString pageText(const QByteArray& pdf);
// The page drawn at 300 × 424 pixels on white.
QImage pageImage(const QByteArray& pdf);
// How many pixels of `image` are clearly red.
int redPixels(const QImage& image);
// A solid red PNG picture.
QByteArray redPng();
// The names of the fonts the page uses (BaseFont entries, subset prefixes removed).
QStringList pageFonts(const QByteArray& pdf);

bool processExists(long pid);
// Whether this system lets a process make user and mount namespaces, in which the server keeps
// its private folder in memory of its own (not in a chroot, nor in most containers).
bool privateNamespacesAvailable();
// Waits up to 10 s for `pid` to end.
bool waitForProcessEnd(long pid);

} // namespace office_test
