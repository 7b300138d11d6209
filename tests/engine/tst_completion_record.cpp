// A completion record is written only once the pictures it vouches for are on stable storage,
// and a later run believes it only while those pictures are still there as it says.
#include "engine/automation/ComApartment.h"
#include "engine/batch/BatchRunner.h"
#include "engine/output/CompletionRecord.h"
#include "engine/output/StableStorage.h"
#include "tests/engine/DescriptorPath.h"
#include "tests/engine/FailingFolderCalls.h"
#include "tests/engine/FakeWord.h"
#include "tests/engine/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Quiet : public IBatchObserver {
public:
    void showMessage(const QString&, const FailureReason&) override {}
    void documentDone(int, const DocumentOutcome&) override {}
    void pageWritten(int, std::int32_t, std::int32_t) override {}
};

// Records every sync and rename, in order, as "sync PATH" and "rename FROM TO", and lets them
// happen, or fails the syncs of one file with `failingErrno`.
class StorageLog {
public:
    explicit StorageLog(QString root) : m_root(std::move(root)) {
        m_saved = stableStorageCalls();
        stableStorageCalls().sync = [this](int fd) {
            const QString path = pathBelowDescriptor(fd, nullptr, m_root);
            std::lock_guard lock(m_mutex);
            m_calls << QStringLiteral("sync ") + path;
            if (!failingPath.isEmpty() && path == failingPath) {
                if (failingErrno == 0)
                    throw std::runtime_error("thrown while syncing");
                errno = failingErrno;
                return -1;
            }
            return ::fsync(fd);
        };
        stableStorageCalls().rename = [this](int folder, const char* from, const char* to) {
            const QString in = pathBelowDescriptor(folder, nullptr, m_root);
            {
                std::lock_guard lock(m_mutex);
                m_calls << QStringLiteral("rename %1/%2 %1/%3")
                               .arg(in, QString::fromUtf8(from), QString::fromUtf8(to));
            }
            return ::renameat(folder, from, folder, to);
        };
    }
    ~StorageLog() { stableStorageCalls() = m_saved; }
    StorageLog(const StorageLog&) = delete;
    StorageLog& operator=(const StorageLog&) = delete;

    // The calls so far, with the random part of temporary names replaced by "*".
    QStringList calls() const {
        std::lock_guard lock(m_mutex);
        QStringList calls = m_calls;
        static const QRegularExpression temporary(QStringLiteral("\\.[0-9a-z]{1,7}\\.part"));
        for (QString& call : calls)
            call.replace(temporary, QStringLiteral(".*.part"));
        return calls;
    }

    QString failingPath;
    int failingErrno = 0; // 0: the sync throws

private:
    QString m_root;
    StableStorageCalls m_saved;
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

QJsonObject readJson(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class CompletionRecordTest : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<FakeWordState> word;
    std::unique_ptr<QTemporaryDir> root;
    QString out;
    QString subfolder; // where the document's folder goes, mirrored

    DocumentOutcome convert(bool skipCompleted, int drawingThreads = 1,
                            PageLayout::Kind layout = PageLayout::Kind::Pages) {
        BatchRequest request;
        request.layout.kind = layout;
        request.documents = {"/docs/report.docx"};
        if (!subfolder.isEmpty())
            request.subfolders = {subfolder};
        request.outputDir = out;
        request.imageFormat = "png";
        request.imageSize = 3;
        request.drawingThreads = drawingThreads;
        request.skipCompleted = skipCompleted;
        Quiet quiet;
        const std::atomic<bool> stop{false};
        return runBatch(request, quiet, stop)[0];
    }
    QString recordPath() const { return out + "/report/.tessaly-complete.png.json"; }
    QString longRecordPath() const { return out + "/report/.tessaly-complete.long.png.json"; }

private slots:
    void init() {
        subfolder.clear();
        word = std::make_shared<FakeWordState>();
        word->script.pageCount = 3;
        registerFakeWord(word);
        root = std::make_unique<QTemporaryDir>();
        out = root->filePath("out");
        QVERIFY(QDir().mkdir(out));
    }
    void cleanup() {
        unregisterFakeWord();
        QCOMPARE(automation::CoInitializeCount(), 0);
    }

    // Whatever thread draws the pages: every picture is in place, then the entries the batch
    // made on the way (each mirrored folder it made, in its parent, and the document's folder),
    // every picture's data and the folder's entries are synced, and only then is the record
    // written, synced, renamed into place and its entry synced.
    void theRecordComesAfterItsPicturesReachTheDisk_data() {
        QTest::addColumn<int>("drawingThreads");
        QTest::addColumn<QString>("mirrored");
        QTest::addColumn<QString>("there");       // the mirrored folders there before
        QTest::addColumn<QStringList>("entries"); // the folders synced for the entries made
        QTest::newRow("on the office's thread") << 0 << ""
                                                << "" << QStringList{"."};
        QTest::newRow("on three drawing threads") << 3 << ""
                                                  << "" << QStringList{"."};
        QTest::newRow("in mirrored folders the batch made")
            << 0 << "sub/deep"
            << "" << QStringList{".", "sub", "sub/deep"};
        QTest::newRow("in a mirrored folder made below one there before")
            << 3 << "sub/deep"
            << "sub" << QStringList{"sub", "sub/deep"};
        QTest::newRow("in mirrored folders there before") << 0 << "sub/deep"
                                                          << "sub/deep" << QStringList{"sub/deep"};
    }
    void theRecordComesAfterItsPicturesReachTheDisk() {
        QFETCH(int, drawingThreads);
        QFETCH(QString, mirrored);
        QFETCH(QString, there);
        QFETCH(QStringList, entries);
        subfolder = mirrored;
        if (!there.isEmpty())
            QVERIFY(QDir(out).mkpath(there));
        const QString folder = subfolder.isEmpty() ? "report" : subfolder + "/report";
        StorageLog log(out);
        QVERIFY(convert(false, drawingThreads).converted);
        QStringList calls = log.calls();
        // The folder's claim is written first, and is no picture.
        QVERIFY(calls.value(0).endsWith(" " + folder + "/.tessaly-source"));
        calls.removeFirst();
        QStringList pictureRenames = calls.mid(0, 3);
        pictureRenames.sort();
        QStringList expected;
        for (int page = 1; page <= 3; ++page)
            expected << QStringLiteral("rename %1/.%2.png.*.part %1/%2.png").arg(folder).arg(page);
        QCOMPARE(pictureRenames, expected);
        expected.clear();
        for (const QString& entry : entries)
            expected << "sync " + entry;
        expected << "sync " + folder + "/1.png"
                 << "sync " + folder + "/2.png"
                 << "sync " + folder + "/3.png"
                 << "sync " + folder << "sync " + folder + "/..tessaly-complete.png.json.*.part"
                 << "rename " + folder + "/..tessaly-complete.png.json.*.part " + folder +
                        "/.tessaly-complete.png.json"
                 << "sync " + folder;
        QCOMPARE(calls.mid(3), expected);
    }

    // A mirrored folder one document made holds the records of others too: every record in it
    // comes after its entry is synced, which is synced once.
    void aMirroredFolderIsSyncedBeforeEveryRecordInIt() {
        BatchRequest request;
        request.documents = {"/docs/first.docx", "/docs/second.docx", "/docs/third.docx"};
        request.subfolders = {"sub", "sub", "sub"};
        request.outputDir = out;
        request.imageFormat = "png";
        request.imageSize = 3;
        request.drawingThreads = 3;
        StorageLog log(out);
        Quiet quiet;
        const std::atomic<bool> stop{false};
        for (const DocumentOutcome& outcome : runBatch(request, quiet, stop))
            QVERIFY(outcome.converted);
        const QStringList calls = log.calls();
        QCOMPARE(calls.count("sync ."), 1);
        const qsizetype synced = calls.indexOf("sync .");
        for (const char* name : {"first", "second", "third"}) {
            const qsizetype record =
                calls.indexOf(QStringLiteral("rename sub/%1/..tessaly-complete.png.json.*.part "
                                             "sub/%1/.tessaly-complete.png.json")
                                  .arg(name));
            QVERIFY(record > synced);
        }
    }

    // A folder that was there before holds its own entry already: it is not synced again.
    void aFolderThatWasThereIsNotSyncedInItsParent() {
        QVERIFY(QDir(out).mkdir("report"));
        StorageLog log(out);
        QVERIFY(convert(false).converted);
        QVERIFY(!log.calls().contains("sync ."));
    }

    // A sync that fails leaves no record: the document failed, with the system's reason.
    void aFailedSyncLeavesNoRecord_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<FailureKind>("kind");
        QTest::newRow("a picture") << "report/2.png" << FailureKind::CannotWritePicture;
        QTest::newRow("the pictures' folder") << "report" << FailureKind::CannotWritePicture;
        QTest::newRow("the folder's parent") << "." << FailureKind::CannotMakeFolder;
        QTest::newRow("a mirrored folder's parent") << "." << FailureKind::CannotMakeFolder;
        QTest::newRow("a deeper mirrored folder's parent")
            << "sub" << FailureKind::CannotMakeFolder;
    }
    void aFailedSyncLeavesNoRecord() {
        QFETCH(QString, failing);
        QFETCH(FailureKind, kind);
        if (QByteArray(QTest::currentDataTag()).contains("mirrored"))
            subfolder = "sub/deep";
        StorageLog log(out);
        log.failingPath = failing;
        log.failingErrno = EIO;
        const DocumentOutcome outcome = convert(false);
        QVERIFY(!outcome.converted);
        QCOMPARE(outcome.reason.kind, kind);
        QCOMPARE(outcome.reason.systemError, EIO);
        if (!subfolder.isEmpty())
            QCOMPARE(outcome.reason.subject, out + "/" + (failing == "." ? "sub" : "sub/deep"));
        QVERIFY(!QFile::exists(recordPath()));
        QVERIFY(!QFile::exists(out + "/sub/deep/report/.tessaly-complete.png.json"));
    }

    // Whatever is thrown while the document is finished, it is not reported as converted.
    void aDocumentWhoseFinishingThrowsIsNotConverted() {
        StorageLog log(out);
        log.failingPath = "report/2.png";
        const DocumentOutcome outcome = convert(false);
        QVERIFY(!outcome.converted);
        QCOMPARE(outcome.reason.kind, FailureKind::Other);
        QCOMPARE(outcome.reason.detail, QStringLiteral("thrown while syncing"));
        QVERIFY(!QFile::exists(recordPath()));
    }

    // A record the system does not let be read may well vouch for the pictures, and a picture
    // the system says nothing of may well be there: the document fails with the system's reason
    // and leaves the record and the pictures as they are, rather than convert again as though
    // there were no record or no picture.
    void aRecordThatCannotBeReadFailsTheDocument_data() {
        using Call = FailingFolderCalls::Call;
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        const QString record = "report/.tessaly-complete.png.json";
        QTest::newRow("the record opened, EACCES") << int(Call::Open) << record << EACCES;
        QTest::newRow("the record opened, EIO") << int(Call::Open) << record << EIO;
        QTest::newRow("the record read, EIO") << int(Call::Read) << record << EIO;
        QTest::newRow("a picture looked at, EIO") << int(Call::Status) << "report/2.png" << EIO;
        QTest::newRow("a picture looked at, EACCES")
            << int(Call::Status) << "report/2.png" << EACCES;
    }
    void aRecordThatCannotBeReadFailsTheDocument() {
        QFETCH(int, call);
        QFETCH(QString, path);
        QFETCH(int, error);
        QVERIFY(convert(true).converted);
        const QByteArray record = [&] {
            QFile file(recordPath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const QStringList pictures = filesUnder(out + "/report");
        const DocumentOutcome again = [&] {
            FailingFolderCalls failing(out, FailingFolderCalls::Call(call), path, error);
            return convert(true);
        }();
        QVERIFY(!again.converted && !again.skipped);
        QCOMPARE(again.reason.kind, FailureKind::CannotReadFile);
        QCOMPARE(again.reason.subject, out + "/" + path);
        QCOMPARE(again.reason.systemError, error);
        QFile kept(recordPath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), record);
        QCOMPARE(filesUnder(out + "/report"), pictures);
        // Once it can be read, it is believed.
        QVERIFY(convert(true).skipped);
    }

    // What cannot be read as a record (a named pipe, a folder, a link, text that is no record)
    // is none: the document is converted again.
    void whatIsNoRecordIsNone_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link") << "link";
        QTest::newRow("text") << "text";
    }
    void whatIsNoRecordIsNone() {
        QFETCH(QString, what);
        QVERIFY(convert(true).converted);
        QVERIFY(QFile::remove(recordPath()));
        const QByteArray path = QFile::encodeName(recordPath());
        if (what == "pipe")
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        if (what == "folder")
            QVERIFY(QDir().mkdir(recordPath()));
        if (what == "link")
            QVERIFY(QFile::link(out + "/report/1.png", recordPath()));
        if (what == "text")
            QVERIFY(writeBytes(recordPath(), "no record"));
        const DocumentOutcome again = convert(true);
        QVERIFY(!again.skipped);
        // A folder under the record's name cannot be replaced by the new record.
        QCOMPARE(again.converted, what != "folder");
    }

    void theRecordNamesEachPictureWithItsSize() {
        QVERIFY(convert(false).converted);
        const QJsonArray pictures = readJson(recordPath()).value("pictures").toArray();
        QCOMPARE(pictures.size(), 3);
        for (int page = 1; page <= 3; ++page) {
            const QJsonObject picture = pictures[page - 1].toObject();
            const QString name = QStringLiteral("%1.png").arg(page);
            QCOMPARE(picture.value("name").toString(), name);
            QCOMPARE(QByteArray::fromBase64(picture.value("name64").toString().toLatin1()),
                     name.toUtf8());
            QCOMPARE(picture.value("bytes").toInteger(), QFileInfo(out + "/report/" + name).size());
        }
    }

    // A record is believed only while the pictures it vouches for are there as it says; a
    // record of an earlier version, which gives no sizes, while they are there and not empty.
    void aRecordIsBelievedOnlyWithItsPictures_data() {
        QTest::addColumn<bool>("earlierVersion"); // the record lists no pictures
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("unlike"); // the picture told, empty when skipped
        QTest::addColumn<bool>("missing");
        for (const bool earlier : {false, true}) {
            const QByteArray version = earlier ? "an earlier version's record, " : "";
            QTest::newRow(version + "untouched") << earlier << ""
                                                 << "" << false;
            QTest::newRow(version + "a picture deleted") << earlier << "delete"
                                                         << "2.png" << true;
            QTest::newRow(version + "a picture emptied") << earlier << "empty"
                                                         << "2.png" << false;
            QTest::newRow(version + "a folder in its place") << earlier << "folder"
                                                             << "2.png" << true;
        }
        QTest::newRow("a picture cut short") << false << "truncate"
                                             << "2.png" << false;
        QTest::newRow("a picture grown") << false << "grow"
                                         << "2.png" << false;
        QTest::newRow("an earlier version's record, a picture cut short") << true << "truncate"
                                                                          << "" << false;
    }
    void aRecordIsBelievedOnlyWithItsPictures() {
        QFETCH(bool, earlierVersion);
        QFETCH(QString, change);
        QFETCH(QString, unlike);
        QFETCH(bool, missing);
        QVERIFY(convert(true).converted);
        if (earlierVersion) {
            QJsonObject record = readJson(recordPath());
            record.remove("pictures");
            QVERIFY(writeBytes(recordPath(), QJsonDocument(record).toJson()));
        }
        const QString picture = out + "/report/2.png";
        const QByteArray bytes = [&] {
            QFile file(picture);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        if (change == "delete")
            QVERIFY(QFile::remove(picture));
        if (change == "empty")
            QVERIFY(writeBytes(picture, {}));
        if (change == "folder")
            QVERIFY(QFile::remove(picture) && QDir().mkdir(picture));
        if (change == "truncate")
            QVERIFY(writeBytes(picture, bytes.left(bytes.size() / 2)));
        if (change == "grow")
            QVERIFY(writeBytes(picture, bytes + "more"));

        const DocumentOutcome again = convert(true);
        // A folder in the picture's place then fails the new picture.
        QCOMPARE(again.converted, change != "folder");
        QCOMPARE(again.skipped, unlike.isEmpty());
        QCOMPARE(again.pictureUnlikeRecord,
                 unlike.isEmpty() ? QString() : out + "/report/" + unlike);
        QCOMPARE(again.pictureMissing, missing);
        if (!unlike.isEmpty() && change != "folder") {
            QCOMPARE(filesUnder(out + "/report"), (QStringList{"1.png", "2.png", "3.png"}));
            QFile redrawn(picture);
            QVERIFY(redrawn.open(QIODevice::ReadOnly));
            QCOMPARE(redrawn.readAll(), bytes);
        }
    }

    // Long pictures are named as they were written, and vouched for as pages are.
    void aLongPicturesRecordNamesItsPictures() {
        QVERIFY(convert(true, 1, PageLayout::Kind::Long).converted);
        const QJsonArray pictures = readJson(longRecordPath()).value("pictures").toArray();
        QCOMPARE(pictures.size(), 1);
        const QString name = pictures[0].toObject().value("name").toString();
        QCOMPARE(filesUnder(out + "/report"), QStringList{name});
        QVERIFY(convert(true, 1, PageLayout::Kind::Long).skipped);
        QVERIFY(writeBytes(out + "/report/" + name, "cut"));
        const DocumentOutcome again = convert(true, 1, PageLayout::Kind::Long);
        QVERIFY(again.converted && !again.skipped);
        QCOMPARE(again.pictureUnlikeRecord, out + "/report/" + name);
    }
};

QTEST_MAIN(CompletionRecordTest)
#include "tst_completion_record.moc"
