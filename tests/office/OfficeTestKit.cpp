/*
 * Keeps the office servers that the tests talk to, and inspects the pages and processes that come
 * out of them. TestServers ties the registration of "Word.Application" to the life of one keeper,
 * so conversions through that name reach the current servers. The page helpers load a PDF from
 * memory and look at its first page or its raw bytes, and the process helpers ask the system
 * directly.
 */
#include "tests/office/OfficeTestKit.h"

#include "tests/office/DocxFixtures.h"
#include "tests/office/WordCallSequence.h"

#include "engine/automation/ProgIdRegistry.h"
#include "office/client/ServerKeeper.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace office_test {

TestServers::TestServers() = default;

TestServers::~TestServers() {
    end();
}

// The old keeper is unregistered and destroyed before the new one is made, so the name never leads
// to two keepers in turn during the change.
void TestServers::renew(office::OfficeServerOptions options) {
    end();
    m_keeper = std::make_unique<office::ServerKeeper>(std::move(options));
    office::registerOfficeServer(*m_keeper);
}

// The options are copied into renew's parameter before end destroys the keeper they came from.
// Without a keeper, the defaults apply.
void TestServers::restart() {
    renew(m_keeper ? m_keeper->options() : office::OfficeServerOptions());
}

void TestServers::end() {
    // No factory: CreateObject answers as for a name nobody registered, and never reaches the
    // keeper that is going.
    automation::RegisterProgId(QStringLiteral("Word.Application"), {});
    m_keeper.reset();
}

long TestServers::onlyServerPid() const {
    const QList<long> pids = m_keeper ? m_keeper->runningPids() : QList<long>();
    return pids.size() == 1 ? pids.front() : 0;
}

QString writeFixture(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    if (!fixtures::writeFile(path, bytes))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

// A failed check returns from this function only, so the caller goes on. Within it, the size check
// protects the access to pages[1] at the end.
void verifyNextDocumentConverts(const QTemporaryDir& folder) {
    const ConvertedDocument next = convertThroughWord(
        writeFixture(folder, QStringLiteral("next.docx"), fixtures::portraitPages(2)));
    QCOMPARE(next.failure, automation::S_OK);
    QCOMPARE(next.count, 2);
    QCOMPARE(next.pages.size(), 2);
    QVERIFY(next.closedAndQuit);
    QVERIFY(pageText(next.pages[1]).contains(QStringLiteral("Page 2")));
}

QString pageText(const QByteArray& pdf) {
    LoadedPdf loaded(pdf);
    return loaded.document.getAllText(0).text();
}

QImage pageImage(const QByteArray& pdf) {
    LoadedPdf loaded(pdf);
    const QSize size(300, 424);
    const QImage drawn = loaded.document.render(0, size);
    // The rendered page may have a transparent background; painting it over white makes unprinted
    // areas count as paper.
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, drawn);
    return page;
}

int redPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Pure red (255, 0, 0) counts, while a pale edge pixel such as (255, 128, 128) does
            // not, as its green is not below 80.
            if (qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80)
                ++count;
        }
    return count;
}

QByteArray redPng() {
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QStringList pageFonts(const QByteArray& pdf) {
    // Searches the raw bytes, so it sees just the entries that stand outside compressed streams.
    // For example, ABCDEF+Liberation#20Serif gives "Liberation Serif": the prefix goes, and #20, a
    // PDF name's way to write a space, is turned back. Each name is listed once, in order of
    // appearance.
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([A-Za-z0-9+#_.-]+)"));
    QStringList fonts;
    for (const QRegularExpressionMatch& match : baseFont.globalMatch(QString::fromLatin1(pdf))) {
        QString name = match.captured(1);
        // A subset's name starts with six capitals and a plus sign.
        if (name.size() > 7 && name[6] == '+')
            name = name.mid(7);
        name.replace(QStringLiteral("#20"), QStringLiteral(" "));
        if (!fonts.contains(name))
            fonts << name;
    }
    return fonts;
}

bool privateNamespacesAvailable() {
    // Tried in a child, because unshare would move the test process itself into the new
    // namespaces. The child also has a single thread, which a new user namespace requires. It
    // leaves by _exit, so the parent's exit handlers do not run in it.
    const pid_t child = fork();
    if (child == 0)
        _exit(unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool processExists(long pid) {
    // Signal 0 is only a check and sends nothing. A pid of 0 is ruled out first, since kill would
    // take it as the whole process group. A child that has ended but was not waited for still
    // counts as existing.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

bool waitForProcessEnd(long pid) {
    for (int i = 0; i < 200 && processExists(pid); ++i)
        QThread::msleep(50);
    return !processExists(pid);
}

} // namespace office_test
