// What a document can make tessaly-office read, and what of it is left when the program dies:
// through the real server over LibreOffice.

#include "office/client/OfficeServer.h"
#include "tests/office/DocxFixtures.h"
#include "tests/office/OfficeTestKit.h"
#include "tests/office/WordCallSequence.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace automation;

namespace {

const QString secretMarker = QStringLiteral("SECRETMARKER4711");

QByteArray rtfWithField(const QString& instruction) {
    return QStringLiteral("{\\rtf1\\ansi Before the field. {\\field{\\*\\fldinst %1}"
                          "{\\fldrslt cached}}\\par}")
        .arg(instruction)
        .toLatin1();
}

// Every regular file under `folder` whose bytes contain `needle`.
QStringList filesContaining(const QString& folder, const QByteArray& needle) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}

} // namespace

class OfficeConfinementTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_privateTemp;
    QTemporaryDir m_documents;
    office_test::TestServers m_servers;
    // Lies outside everything the server may read, as the user's own files do.
    QTemporaryDir m_secrets;

    QString write(const QString& name, const QByteArray& bytes) {
        return office_test::writeFixture(m_documents, name, bytes);
    }
    QString secretPicture() const { return m_secrets.filePath(QStringLiteral("secret.png")); }
    QString secretText() const { return m_secrets.filePath(QStringLiteral("secret.txt")); }

private slots:
    void initTestCase() {
        QVERIFY(m_privateTemp.isValid());
        QVERIFY(m_secrets.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_privateTemp.path()));
        QVERIFY(fixtures::writeFile(secretPicture(), office_test::redPng()));
        QVERIFY(fixtures::writeFile(secretText(), (secretMarker + "\n").toLatin1()));
        m_servers.renew();
    }

    void cleanupTestCase() { m_servers.end(); }

    // A descriptor that the program's side left inheritable (an embedding program's, or a
    // library's) does not reach the server that reads the documents.
    void serverHoldsNoInheritedDescriptor() {
        m_servers.restart();
        const int inherited = ::open(QFile::encodeName(secretText()).constData(), O_RDONLY);
        QVERIFY(inherited >= 0);
        QVERIFY(!(::fcntl(inherited, F_GETFD) & FD_CLOEXEC));
        const QString document =
            write(QStringLiteral("descriptors.docx"), fixtures::portraitPages(2));
        QStringList held;
        const ConvertedDocument converted = convertThroughWord(document, [&](int page) {
            if (page != 1)
                return;
            const QString fds = QStringLiteral("/proc/%1/fd").arg(m_servers.onlyServerPid());
            for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System)) {
                char target[4096];
                const ssize_t length =
                    ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), target,
                               sizeof target);
                if (length > 0)
                    held << QFile::decodeName(QByteArray(target, static_cast<int>(length)));
            }
        });
        ::close(inherited);
        QCOMPARE(converted.failure, S_OK);
        QVERIFY(!held.isEmpty()); // the server's descriptors could be read
        QVERIFY2(!held.contains(QFileInfo(secretText()).canonicalFilePath()),
                 qPrintable(held.join(", ")));
    }

    // The way to see a picture on a page works: a stored red picture is found.
    void storedPictureIsSeen() {
        const ConvertedDocument converted = convertThroughWord(
            write(QStringLiteral("stored.docx"), fixtures::embeddedPicture(office_test::redPng())));
        QCOMPARE(converted.failure, S_OK);
        QVERIFY(office_test::redPixels(office_test::pageImage(converted.pages[0])) > 100);
    }

    void localFilesNamedByTheDocumentAreNotRead_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QString picture = secretPicture();
        const QString text = secretText();
        const QString pictureUrl = QUrl::fromLocalFile(picture).toString();
        QTest::newRow("RTF INCLUDEPICTURE")
            << "leak.doc" << rtfWithField(QStringLiteral("INCLUDEPICTURE \"%1\"").arg(picture));
        QTest::newRow("RTF INCLUDETEXT")
            << "leak.doc" << rtfWithField(QStringLiteral("INCLUDETEXT \"%1\"").arg(text));
        QTest::newRow("RTF LINK to a file")
            << "leak.doc"
            << rtfWithField(
                   QStringLiteral("LINK Word.Document.8 \"%1\" \"\" \\\\a \\\\t").arg(text));
        QTest::newRow("docx INCLUDEPICTURE")
            << "leak.docx"
            << fixtures::field(QStringLiteral("INCLUDEPICTURE \"%1\"").arg(picture), "cached");
        QTest::newRow("docx INCLUDETEXT")
            << "leak.docx"
            << fixtures::field(QStringLiteral("INCLUDETEXT \"%1\"").arg(text), "cached");
        QTest::newRow("docx LINK to a file")
            << "leak.docx"
            << fixtures::field(QStringLiteral("LINK Word.Document.8 \"%1\" \"\" \\a \\t").arg(text),
                               "cached");
        QTest::newRow("docx picture linked by file URL")
            << "leak.docx" << fixtures::linkedPicture(pictureUrl);
        QTest::newRow("docx picture linked by path")
            << "leak.docx" << fixtures::linkedPicture(picture);
    }

    // Each still converts, and nothing of the named files is on its page.
    void localFilesNamedByTheDocumentAreNotRead() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const ConvertedDocument converted = convertThroughWord(write(name, bytes));
        QVERIFY2(converted.failure == S_OK, qPrintable(converted.failureText));
        QVERIFY(!converted.pages.isEmpty());
        for (const QByteArray& page : converted.pages) {
            QCOMPARE(office_test::redPixels(office_test::pageImage(page)), 0);
            QVERIFY(!office_test::pageText(page).contains(secretMarker));
            QVERIFY(!page.contains(secretMarker.toLatin1()));
        }
    }

    // A program killed while its server holds a document leaves no copy of it anywhere, and
    // the next program removes the empty folder that remains. Where the system forbids the
    // namespaces that keep the copy in memory of the server's own, the copy is gone once the
    // next program starts a server.
    void killedProgramLeavesNoCopyOfTheDocument() {
        const QString marker = QStringLiteral("HELDDOCUMENT0815");
        QString body = QStringLiteral("<w:p><w:r><w:t>%1</w:t></w:r></w:p>").arg(marker);
        body += QStringLiteral(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)");
        const QString path = write(QStringLiteral("held.docx"), fixtures::docx(body));
        QProcess holder;
        holder.start(QStringLiteral(TESSALY_OFFICE_HOLDER), {path});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(60000));
        bool ok = false;
        const long server = holder.readLine().trimmed().toLong(&ok);
        QVERIFY(ok && server > 0);
        const QString ownFolders =
            QStringLiteral("tessaly-office-%1-*").arg(static_cast<long>(holder.processId()));
        QCOMPARE(QDir(m_privateTemp.path()).entryList({ownFolders}, QDir::Dirs).size(), 1);

        ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(office_test::waitForProcessEnd(server));
        if (office_test::privateNamespacesAvailable())
            QCOMPARE(filesContaining(m_privateTemp.path(), marker.toLatin1()), QStringList());

        m_servers.restart();
        const ConvertedDocument next =
            convertThroughWord(write(QStringLiteral("next.docx"), fixtures::portraitPages(1)));
        QCOMPARE(next.failure, S_OK);
        QCOMPARE(QDir(m_privateTemp.path()).entryList({ownFolders}, QDir::Dirs), QStringList());
        QCOMPARE(filesContaining(m_privateTemp.path(), marker.toLatin1()), QStringList());
    }

    // A program in another PID namespace (a container sharing the temporary folder) has a
    // number that means nothing here, or another program's: its server's folder stays while it
    // holds it, whatever the number says. Only a folder nobody holds is taken for abandoned.
    void foldersOfProgramsThisOneCannotSeeAreKept() {
        // Above any pid_max, so that no process here has it; 1 is this namespace's init.
        const QString unseen = QStringLiteral("tessaly-office-4194305-held00");
        const QString pidOne = QStringLiteral("tessaly-office-1-held01");
        const QString abandoned = QStringLiteral("tessaly-office-4194305-gone00");
        const QString abandonedOfOne = QStringLiteral("tessaly-office-1-gone01");
        QDir temp(m_privateTemp.path());
        QList<int> locks;
        for (const QString& name : {unseen, pidOne, abandoned, abandonedOfOne}) {
            QVERIFY(temp.mkdir(name));
            QVERIFY(fixtures::writeFile(temp.filePath(name + "/document.docx"), "copy"));
        }
        for (const QString& name : {unseen, pidOne}) {
            const int folder = ::open(QFile::encodeName(temp.filePath(name)).constData(),
                                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(folder >= 0 && ::flock(folder, LOCK_SH) == 0);
            locks << folder;
        }

        m_servers.restart();
        const ConvertedDocument converted =
            convertThroughWord(write(QStringLiteral("beside.docx"), fixtures::portraitPages(1)));
        QCOMPARE(converted.failure, S_OK);
        QVERIFY(QFile::exists(temp.filePath(unseen + "/document.docx")));
        QVERIFY(QFile::exists(temp.filePath(pidOne + "/document.docx")));
        QVERIFY(!temp.exists(abandoned));
        QVERIFY(!temp.exists(abandonedOfOne));
        for (const int folder : locks)
            ::close(folder);
        for (const QString& name : {unseen, pidOne})
            QVERIFY(QDir(temp.filePath(name)).removeRecursively());
    }
};

QTEST_MAIN(OfficeConfinementTest)
#include "tst_officeconfinement.moc"
