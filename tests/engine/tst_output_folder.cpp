// Where a batch's pictures go: folders of their own, never through a link, no stale pages.
#include "common/LocalPath.h"
#include "engine/automation/ComApartment.h"
#include "engine/batch/BatchRunner.h"
#include "engine/output/DocumentFolder.h"
#include "tests/engine/FailingFolderCalls.h"
#include "tests/engine/FakeWord.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestPdf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace {

// Remembers what the batch reported, and shows nothing.
class Outcomes : public IBatchObserver {
public:
    // Text and cause go into two lists in step: the same index in both belongs to one message.
    void showMessage(const QString& text, const FailureReason& cause) override {
        messages << text;
        causes << cause;
    }
    // Keyed by the document's place in the request, so the order in which documents finish does
    // not matter to the tests.
    void documentDone(int index, const DocumentOutcome& outcome) override {
        done.insert(index, outcome);
    }
    // Pages may be reported from a drawing thread while a test looks at the list from another, so
    // each access during a batch takes the lock.
    void pageWritten(int, std::int32_t page, std::int32_t count) override {
        std::lock_guard lock(*pagesMutex);
        pagesWritten << qMakePair(page, count);
    }
    // For use while a batch runs. Once runBatch has returned, the tests read pagesWritten
    // directly.
    int pagesWrittenSoFar() {
        std::lock_guard lock(*pagesMutex);
        return static_cast<int>(pagesWritten.size());
    }
    // Held by pointer because a std::mutex cannot be moved, and the fixture replaces its Outcomes
    // by assignment before a run. That must not happen while a batch still reports to it.
    std::unique_ptr<std::mutex> pagesMutex = std::make_unique<std::mutex>();
    QList<QPair<std::int32_t, std::int32_t>> pagesWritten; // page, of how many
    QStringList messages;
    QList<FailureReason> causes;
    QMap<int, DocumentOutcome> done;
};

// True only if the file was opened and all bytes were accepted. An existing file is replaced, and
// the parent folder must be there.
bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A missing file reads as empty, so comparing with text that is not empty also proves that the
// file exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries of a folder as the bytes the file system holds.
QList<QByteArray> rawEntries(const QString& folder) {
    // Read with opendir, since Qt's listing would decode the names and could not show bytes that
    // are not UTF-8. The order is the file system's, and a folder that cannot be opened gives an
    // empty list.
    QList<QByteArray> names;
    if (DIR* listing = ::opendir(QFile::encodeName(folder).constData())) {
        // Each name is copied into a QByteArray at once, because a later readdir may overwrite the
        // entry.
        while (const dirent* entry = ::readdir(listing))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(listing);
    }
    return names;
}

} // namespace

// Runs whole batches against a fake Word and then looks at what lies on the disk. A test sets
// word->script, calls convert or convertBelow, and checks the returned outcomes, the files below
// out and what the observer collected. Converting twice in one test plays two runs over the same
// output folder. A few tests call claimDocumentFolder and finishDocumentFolder directly, where the
// lock or the clearing up must be seen by itself.
class OutputFolderTest : public QObject {
    Q_OBJECT
private:
    // Shared with the registered fake, so a change to its script takes effect in the next
    // conversion without registering again.
    std::shared_ptr<FakeWordState> word;
    // One level above the output folder, which leaves room beside it for link targets and lets a
    // test see that nothing was written outside.
    std::unique_ptr<QTemporaryDir> root;
    // A test may point this elsewhere before converting; init sets it back for the next one.
    QString out;
    // Holds the reports of the latest convert or convertBelow, as both start with a fresh one.
    Outcomes outcomes;

    // Runs one batch to its end, with a stop flag that stays false. The outcomes come back in the
    // order of the documents, which is what lets tests index them.
    QList<DocumentOutcome> convert(const QStringList& documents, const QString& format = "png",
                                   int drawingThreads = 1) {
        BatchRequest request;
        request.documents = documents;
        request.outputDir = out;
        request.imageFormat = format;
        request.imageSize = 3;
        request.drawingThreads = drawingThreads;
        outcomes = Outcomes();
        const std::atomic<bool> stop{false};
        return runBatch(request, outcomes, stop);
    }

    // As convert, but with a mirrored subfolder for each document: subfolders and documents go
    // together by index.
    QList<DocumentOutcome> convertBelow(const QStringList& documents,
                                        const QStringList& subfolders) {
        BatchRequest request;
        request.documents = documents;
        request.subfolders = subfolders;
        request.outputDir = out;
        request.imageFormat = "png";
        request.imageSize = 3;
        outcomes = Outcomes();
        const std::atomic<bool> stop{false};
        return runBatch(request, outcomes, stop);
    }

private slots:
    // Qt Test calls this before each test and each row of its table, so no script, file or claim
    // is carried over from one to the next.
    void init() {
        word = std::make_shared<FakeWordState>();
        registerFakeWord(word);
        root = std::make_unique<QTemporaryDir>();
        out = root->filePath("out");
        QVERIFY(QDir().mkdir(out));
    }
    void cleanup() {
        unregisterFakeWord();
        // Each start of COM must have been matched by its end, in tests that make a document fail
        // as well.
        QCOMPARE(automation::CoInitializeCount(), 0);
    }

    // The name is cut at the first ".doc", in either case, otherwise at the last dot. What remains
    // must be usable as a folder's name, or "document" takes its place.
    void folderNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("doc") << "/d/report.doc"
                             << "report";
        QTest::newRow("first .doc counts") << "/d/a.doc.old.docx"
                                           << "a";
        QTest::newRow("upper case") << "/d/REPORT.DOCX"
                                    << "REPORT";
        QTest::newRow("no .doc: the last extension goes") << "/d/hello.zip"
                                                          << "hello";
        QTest::newRow("another format") << "/d/x.odt"
                                        << "x";
        QTest::newRow("two extensions") << "/d/archive.tar.gz"
                                        << "archive.tar";
        QTest::newRow("no extension at all") << "/d/readme"
                                             << "readme";
        QTest::newRow("only an extension") << "/d/.docx"
                                           << "document";
        // The first ".doc" begins at the third character and leaves "..", which as a folder name
        // would lead to the parent.
        QTest::newRow("dots before .doc") << "/d/...docx"
                                          << "document";
        // Here "." would be left, which names the output folder itself.
        QTest::newRow("one dot before .doc") << "/d/..docx"
                                             << "document";
        // The last dot is the first character, so cutting there leaves nothing.
        QTest::newRow("hidden file without .doc") << "/d/.hidden"
                                                  << "document";
    }
    void folderNames() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(documentFolderName(path), folder);
    }

    void documentsOfOneBatchNeverShareAFolder() {
        // The second document finds "report" taken and gets "report (2)". The third is itself
        // called "report (2)", so it becomes "report (2) (2)". "Report" differs in case and is
        // free, and the last one, finding "report" and "report (2)" gone, gets "report (3)".
        const auto results = convert({"/a/report.doc", "/b/report.docx", "/c/report (2).doc",
                                      "/d/Report.doc", "/e/report.DOC"});
        QStringList folders;
        for (const DocumentOutcome& outcome : results)
            folders << QDir(out).relativeFilePath(outcome.folder);
        QCOMPARE(folders,
                 (QStringList{"report", "report (2)", "report (2) (2)", "Report", "report (3)"}));
    }

    // A folder belongs to the document that claimed it first: a later run whose list gained a
    // namesake that sorts first neither moves nor overwrites the pictures already there.
    void aNamesakeAddedLaterGetsAFolderOfItsOwn() {
        // Different page counts make a mix-up visible: one page written into the other's folder
        // would change or remove some of its three.
        word->script.pageCountFor = {{"/b/report.doc", 3}, {"/a/report.doc", 1}};
        QVERIFY(convert({"/b/report.doc"})[0].converted);
        QMap<QString, QByteArray> before;
        for (const QString& file : filesUnder(out))
            before.insert(file, readAll(out + "/" + file));
        // Three pages give three entries: the folder's claim file is not among what filesUnder
        // lists.
        QCOMPARE(before.size(), 3);

        // The newcomer comes first in the list, so names given out by order alone would hand it
        // "report".
        const auto results = convert({"/a/report.doc", "/b/report.doc"});
        QVERIFY(results[0].converted && results[1].converted);
        QCOMPARE(results[0].folder, out + "/report (2)");
        QCOMPARE(results[1].folder, out + "/report");
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(readAll(out + "/" + it.key()), it.value());
        // A space sorts before a slash, which is why "report (2)/" comes ahead of "report/".
        QCOMPARE(filesUnder(out),
                 (QStringList{"report (2)/1.png", "report/1.png", "report/2.png", "report/3.png"}));

        // Alone again, each document finds its own folder; removing one moves no other.
        QCOMPARE(convert({"/a/report.doc"})[0].folder, out + "/report (2)");
        QCOMPARE(filesUnder(out).size(), 4);
    }

    // Folders of earlier versions have no claim: their completion records say whose they are.
    void aFolderWhoseRecordNamesAnotherDocumentIsNotTaken() {
        QVERIFY(QDir(out).mkdir("report"));
        QVERIFY(writeText(out + "/report/1.png", "theirs"));
        // The record is of a jpg run while this batch makes png: a record of either format tells
        // whose folder it is. The path is kept as Base64 of its bytes.
        QVERIFY(
            writeText(out + "/report/.tessaly-complete.jpg.json",
                      "{\"sourceBytes64\":\"" + QByteArray("/x/report.doc").toBase64() + "\"}"));
        // The folder's record names /x/report.doc, so this namesake from /y moves on to the next
        // name.
        QCOMPARE(convert({"/y/report.doc"})[0].folder, out + "/report (2)");
        QCOMPARE(readAll(out + "/report/1.png"), QByteArray("theirs"));
        // Its own document takes it, and claims it.
        QCOMPARE(convert({"/x/report.doc"})[0].folder, out + "/report");
        // From now on the claim says whose folder this is, and the old record is no longer needed
        // for that.
        QVERIFY(readAll(out + "/report/.tessaly-source").contains("/x/report.doc"));
    }

    // Whatever lies under the claim's name and is no claim of this document's leaves the folder
    // to whoever put it there: the document takes the next name, and converts.
    void somethingThatIsNoClaimMakesTheFolderAnothers_data() {
        QTest::addColumn<QString>("claim");
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("text that is no claim") << "text";
    }
    void somethingThatIsNoClaimMakesTheFolderAnothers() {
        QFETCH(QString, claim);
        QVERIFY(QDir(out).mkdir("report"));
        const QString path = out + "/report/.tessaly-source";
        // Opening a named pipe for reading waits until someone writes, so code that opened it like
        // an ordinary file would hang here instead of failing.
        if (claim == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (claim == "folder")
            QVERIFY(QDir().mkdir(path));
        if (claim == "text")
            QVERIFY(writeText(path, "not a claim"));
        const DocumentOutcome outcome = convert({"/docs/report.docx"})[0];
        QVERIFY2(outcome.converted, qPrintable(outcome.reason.english()));
        QCOMPARE(outcome.folder, out + "/report (2)");
        // The raw listing shows dot names and entries that are not files, so it proves that
        // nothing was added beside the false claim.
        QCOMPARE(rawEntries(out + "/report"), QList<QByteArray>{".tessaly-source"});
    }

    void skippingReadsOnlyTheDocumentsOwnRecord() {
        // Runs one document with skipCompleted set and returns its outcome. The observer is not
        // renewed here, so these checks rest on the returned value alone.
        const auto skipping = [&](const QString& document) {
            BatchRequest request;
            request.documents = {document};
            request.outputDir = out;
            request.imageFormat = "png";
            request.imageSize = 3;
            request.skipCompleted = true;
            const std::atomic<bool> stop{false};
            return runBatch(request, outcomes, stop)[0];
        };
        // The first run has no record to go by: it converts and leaves the record that the second
        // run finds.
        QVERIFY(!skipping("/a/report.doc").skipped);
        const DocumentOutcome again = skipping("/a/report.doc");
        // A skipped document still counts as converted, since its pictures are there.
        QVERIFY(again.skipped && again.converted);
        // The namesake must not take the record in "report" for its own; it is converted, into a
        // folder of its own.
        const DocumentOutcome namesake = skipping("/b/report.doc");
        QVERIFY(!namesake.skipped && namesake.converted);
        QCOMPARE(namesake.folder, out + "/report (2)");
    }

    void anotherRunIsWaitedFor() {
        QVERIFY(QDir(out).mkdir("hello"));
        // Stands in for the other run. A flock belongs to the opening of the folder and not to the
        // process, so it keeps out a second opening within this same process too.
        const int held = ::open(QFile::encodeName(out + "/hello").constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
        // The claim asks whether to give up each time it finds the folder held.
        std::atomic<bool> foundHeld{false};
        FolderClaims claims;
        DocumentFolder claimed;
        // The claim does not return while the folder is held, so it runs in a thread of its own
        // and the test can look at the folder meanwhile.
        std::thread claiming([&] {
            // The callback answers false, do not give up, so the claim goes on waiting; its being
            // called at all shows that the lock was met.
            claimed = claimDocumentFolder(out, {}, "/docs/hello.docx", claims, [&] {
                foundHeld = true;
                return false;
            });
        });
        QTRY_VERIFY_WITH_TIMEOUT(foundHeld, 60000);
        // Held by another run, the folder has been neither claimed nor written into.
        QCOMPARE(rawEntries(out + "/hello"), QList<QByteArray>{});
        ::close(held);
        // Closing the descriptor has dropped the lock and lets the claim go through. claimed is
        // written by the thread, so it may be read only after the join.
        claiming.join();
        QVERIFY(!claimed.failure.isFailure());
        QVERIFY(readAll(out + "/hello/.tessaly-source").contains("/docs/hello.docx"));
        // The batch below wants the same folder and would wait for a lock this test still held.
        claimed = DocumentFolder(); // lets the folder go
        QVERIFY(convert({"/docs/hello.docx"})[0].converted);
        QCOMPARE(filesUnder(out), QStringList{"hello/1.png"});
    }

    // The claim's lock has one owner: a move hands it over, and it goes when its owner ends,
    // though the pictures' opening of the folder lives on.
    void aClaimedFolderIsLockedForAsLongAsItsOwnerLives() {
        // With copies, two owners would share one lock and the first to end would drop it under
        // the other.
        static_assert(!std::is_copy_constructible_v<DocumentFolder> &&
                      !std::is_copy_assignable_v<DocumentFolder>);
        // Tries the lock as another run would, through an opening of its own and without waiting.
        // Only EWOULDBLOCK counts as held; a lock that was got instead goes again when the
        // descriptor closes on return.
        const auto heldByAnotherRun = [this] {
            const FileDescriptor other(::open(QFile::encodeName(out + "/hello").constData(),
                                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            return other.isOpen() && ::flock(other.get(), LOCK_EX | LOCK_NB) != 0 &&
                   errno == EWOULDBLOCK;
        };
        FolderClaims claims;
        // Declared outside the block, so it outlives each owner of the claim.
        std::shared_ptr<OpenFolder> pictures;
        {
            DocumentFolder claimed = claimDocumentFolder(out, {}, "/docs/hello.docx", claims, {});
            QVERIFY(!claimed.failure.isFailure());
            // Shares the opening that the pictures are written through, which must not keep the
            // lock alive by itself.
            pictures = claimed.open;
            DocumentFolder owner = std::move(claimed);
            // Clearing the object that was moved from must not release the lock, which now belongs
            // to owner.
            claimed = DocumentFolder(); // what was moved from holds nothing
            QVERIFY(heldByAnotherRun());
            // A second claim in the same batch, for a folder called "other", to be moved over an
            // owner that already holds one.
            DocumentFolder second = claimDocumentFolder(out, {}, "/docs/other.docx", claims, {});
            QVERIFY(!second.failure.isFailure());
            // Given another folder, the owner lets the first one go.
            owner = std::move(second);
            QVERIFY(!heldByAnotherRun());
            // As a later batch would, which holds no folder yet.
            FolderClaims laterBatch;
            owner = claimDocumentFolder(out, {}, "/docs/hello.docx", laterBatch, {});
            QVERIFY(!owner.failure.isFailure());
            QCOMPARE(owner.relative, QStringLiteral("hello"));
            QVERIFY(heldByAnotherRun());
        }
        // The last owner ended with the block, and the lock went with it.
        QVERIFY(!heldByAnotherRun());
        // The folder is still open here although the lock is gone, so the lock does not wait for
        // this descriptor to close.
        QVERIFY(pictures && pictures->descriptor.isOpen());
    }

    void whatAKilledWriteLeftIsRemoved() {
        QVERIFY(QDir(out).mkdir("hello"));
        // The shape of an unfinished picture: a dot, the page's file name, a random part and
        // ".part". The next file ends in ".part" too but names no page, so it has to stay.
        QVERIFY(writeText(out + "/hello/.1.png.k3x9q.part", "half a picture"));
        QVERIFY(writeText(out + "/hello/.keep.part", "not ours"));
        QVERIFY(writeText(out + "/hello/notes.txt", "mine"));
        QVERIFY(convert({"/docs/hello.docx"})[0].converted);
        // filesUnder does list hidden files such as .keep.part, so the missing part file has
        // really been removed.
        QCOMPARE(filesUnder(out),
                 (QStringList{"hello/.keep.part", "hello/1.png", "hello/notes.txt"}));
    }

    void twoDocumentsWithOneNameKeepTheirOwnPages() {
        // The order is what makes this a test: in a shared folder, the second document with its
        // single page would remove pages 2 to 6 of the first as stale.
        word->script.pageCountFor = {{"/docs/report.doc", 6}, {"/docs/report.docx", 1}};
        const auto results = convert({"/docs/report.doc", "/docs/report.docx"});
        QVERIFY(results[0].converted && results[1].converted);
        QCOMPARE(filesUnder(out),
                 (QStringList{"report (2)/1.png", "report/1.png", "report/2.png", "report/3.png",
                              "report/4.png", "report/5.png", "report/6.png"}));
    }

    void aSecondConversionLeavesExactlyItsPages() {
        word->script.pageCountFor = {{"/docs/report.doc", 6}};
        QVERIFY(convert({"/docs/report.doc"})[0].converted);
        QDir folder(out + "/report");
        // What is not an older page of this format stays untouched.
        QVERIFY(writeText(folder.filePath("notes.txt"), "mine"));
        // Page 7 would be stale for a document of one page, but in another format it belongs to
        // another set of pictures.
        QVERIFY(writeText(folder.filePath("7.jpg"), "another format"));
        // Pages are named without leading zeros, so this is not the name of a page 7.
        QVERIFY(writeText(folder.filePath("07.png"), "not a page name"));
        // A folder with the name of a stale page is not a picture and stays as well.
        QVERIFY(folder.mkdir("8.png"));
        word->script.pageCountFor = {{"/docs/report.doc", 1}};
        QVERIFY(convert({"/docs/report.doc"})[0].converted);
        QCOMPARE(filesUnder(out), (QStringList{"report/07.png", "report/1.png", "report/7.jpg",
                                               "report/notes.txt"}));
        // Checked by itself, since filesUnder lists files and would not show an empty folder.
        QVERIFY(folder.exists("8.png"));
    }

    void aFailedConversionRemovesNoOlderPages() {
        word->script.pageCountFor = {{"/docs/report.doc", 3}};
        QVERIFY(convert({"/docs/report.doc"})[0].converted);
        word->script.pageCountFor = {{"/docs/report.doc", 1}};
        // The document now claims to have one page and cannot be opened. Removing pages 2 and 3
        // before the conversion has succeeded would lose good pictures for nothing.
        word->script.failOpenFor = "/docs/report.doc";
        QVERIFY(!convert({"/docs/report.doc"})[0].converted);
        QCOMPARE(filesUnder(out).size(), 3);
    }

    void aFailedDocumentLeavesNoEmptyFolderBehind() {
        // Made before the batch. The clearing up after a failure has to tell such a folder from
        // one the batch made itself.
        QVERIFY(QDir(out).mkdir("kept"));
        word->script.failOpenFor = "/docs/kept.docx";
        const auto results = convert({"/docs/kept.docx"});
        QVERIFY(!results[0].converted);
        QVERIFY(QDir(out).exists("kept")); // not made by this batch
        word->script.failOpenFor = "/docs/broken.docx";
        QVERIFY(!convert({"/docs/broken.docx"})[0].converted);
        QVERIFY(!QDir(out).exists("broken"));
    }

    // A link at any component below the output folder, there before the batch: the document
    // fails and the link's target is untouched.
    void linksAreNotFollowed_data() {
        // The rows walk down the path one component at a time, from the first mirrored folder to
        // the files inside the document's own folder.
        QTest::addColumn<QString>("linkAt");
        QTest::newRow("a mirrored folder") << "sub";
        QTest::newRow("a deeper mirrored folder") << "sub/deep";
        QTest::newRow("the document's folder") << "sub/deep/hello";
        QTest::newRow("the picture's name") << "sub/deep/hello/1.png";
        QTest::newRow("the folder's claim") << "sub/deep/hello/.tessaly-source";
    }
    void linksAreNotFollowed() {
        QFETCH(QString, linkAt);
        const QString path = "sub/deep/hello/1.png";
        // Makes real folders down to the link's parent, so that the link is the one thing out of
        // order on the path.
        QDir(out).mkpath(QFileInfo(out + "/" + linkAt).path());
        // The target holds what the rest of the path would reach, so that following the link
        // would overwrite it.
        const QString victim = root->filePath("victim");
        // What is left of the path behind the link: for "sub" it is "deep/hello/1.png". For the
        // picture's own name nothing is left, so the target is a file and not a folder.
        const QString below = path.mid(linkAt.size() + 1);
        if (below.isEmpty() || linkAt.endsWith(".tessaly-source")) {
            QVERIFY(writeText(victim, "precious"));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(victim + "/" + below).path()));
            QVERIFY(writeText(victim + "/" + below, "precious"));
        }
        QVERIFY(QFile::link(victim, out + "/" + linkAt));
        // With two pages, a link in the place of page 1 leaves page 2 an ordinary name, which is
        // why the check below asks about page 1 alone.
        word->script.pageCount = 2;
        const auto results = convertBelow({"/docs/hello.docx"}, {"sub/deep"});
        QVERIFY(!results[0].converted);
        QCOMPARE(results[0].reason.kind, FailureKind::LinkNotFollowed);
        // The reason names the link itself, wherever on the path it lies, and not the picture or
        // folder that lay behind it.
        QCOMPARE(results[0].reason.subject, out + "/" + linkAt);
        QVERIFY(results[0].reason.english().contains("symbolic link"));
        // The link has not been replaced either, as a rename onto its name would have done.
        QVERIFY(QFileInfo(out + "/" + linkAt).isSymLink());
        // Page 1's picture is written in no row, so it is never told as written.
        QVERIFY(!outcomes.pagesWritten.contains(qMakePair(1, 2)));
        if (QFileInfo(victim).isDir()) {
            QCOMPARE(filesUnder(victim), QStringList{below});
            QCOMPARE(readAll(victim + "/" + below), QByteArray("precious"));
        } else {
            QCOMPARE(readAll(victim), QByteArray("precious"));
        }
        // Nothing may have appeared beside the output folder and the target, hidden entries
        // included.
        QCOMPARE(
            QDir(root->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"out", "victim"}));
    }

    // The same, with the link swapped in while the batch runs (after the first document has
    // begun writing): the batch's pictures land only in folders it opened, never in the target.
    void linksSwappedInMeanwhileAreNotFollowed_data() {
        QTest::addColumn<QString>("swapped");
        QTest::addColumn<bool>("secondConverts");
        QTest::addColumn<QStringList>("moved"); // what the swapped-out folder holds after
        QTest::newRow("a mirrored folder")
            << "sub" << false << QStringList{"deep/first/1.png", "deep/first/2.png"};
        QTest::newRow("a deeper mirrored folder")
            << "sub/deep" << false << QStringList{"first/1.png", "first/2.png"};
        // The second document's path, sub/deep/second, does not pass through this link, so it
        // converts. In the other rows the link lies on its way and it fails.
        QTest::newRow("the document's own folder")
            << "sub/deep/first" << true << QStringList{"1.png", "2.png"};
    }
    void linksSwappedInMeanwhileAreNotFollowed() {
        QFETCH(QString, swapped);
        QFETCH(bool, secondConverts);
        QFETCH(QStringList, moved);
        const QString victim = root->filePath("victim");
        QVERIFY(QDir().mkpath(victim + "/deep/first"));
        QVERIFY(QDir().mkpath(victim + "/deep/second"));
        QVERIFY(QDir().mkpath(victim + "/first"));
        QVERIFY(QDir().mkpath(victim + "/second"));
        // The files cover each place a followed link could lead to. An existing 1.png would be
        // overwritten, a 3.png removed as stale after a document of two pages, and a new 2.png
        // would show in the listing.
        for (const char* file : {"deep/first/1.png", "deep/first/3.png", "deep/second/1.png",
                                 "first/1.png", "first/3.png", "second/1.png", "1.png"})
            QVERIFY(writeText(victim + "/" + file, "precious"));
        const QStringList victimFiles = filesUnder(victim);

        bool done = false;
        bool swappedIn = false;
        word->script.pageCount = 2;
        // Called by the fake each time the batch asks for a page, which gives the test a place to
        // act in the middle of a run.
        word->script.pageBits = [&](int page) {
            // The swap happens once, when page 2 of the first document is asked for. Its folder is
            // open by then, and page 2 is still to be written after the link is in place.
            if (!swappedIn && word->openedPath == "/docs/first.docx" && page == 2) {
                swappedIn = true;
                // The result is kept and checked after the batch, since QVERIFY returns without a
                // value and cannot be used in a function that must return a page.
                done =
                    QDir(out).rename(swapped, "moved") && QFile::link(victim, out + "/" + swapped);
            }
            static const QByteArray blank = makeTestPdf(QSizeF(210, 297), QRectF());
            return automation::Variant::fromBytes(blank);
        };
        // Both documents go to the same mirrored folder, so the second has to walk down the
        // swapped path afresh.
        const auto results =
            convertBelow({"/docs/first.docx", "/docs/second.docx"}, {"sub/deep", "sub/deep"});
        QVERIFY(done);
        // The first document's folder was open before the swap: its pictures stay with it.
        QVERIFY2(results[0].converted, qPrintable(results[0].reason.english()));
        QCOMPARE(results[1].converted, secondConverts);
        if (!secondConverts)
            QCOMPARE(results[1].reason.kind, FailureKind::LinkNotFollowed);
        QCOMPARE(filesUnder(victim), victimFiles);
        for (const QString& file : victimFiles)
            QCOMPARE(readAll(victim + "/" + file), QByteArray("precious"));
        QVERIFY(QFileInfo(out + "/" + swapped).isSymLink());
        // Both pictures of the first document are in the folder that was moved away, the one
        // written after the swap included.
        QCOMPARE(filesUnder(out + "/moved"), moved);
    }

    // Pages are drawn beside Word: one may be written while Word still hands over the next, and
    // it is told with the document's page count all the same.
    void everyPageIsToldWithItsDocumentsPageCount() {
        word->script.pageCount = 3;
        bool firstPageToldEarly = false;
        word->script.pageBits = [&](int page) {
            if (page == 2) {
                QElapsedTimer waited;
                waited.start();
                // Holds back page 2 until page 1 is reported as written. If pages were drawn only
                // after Word had handed over all of them, this would run out its ten seconds and
                // leave the flag false.
                while (outcomes.pagesWrittenSoFar() == 0 && waited.elapsed() < 10000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                firstPageToldEarly = outcomes.pagesWrittenSoFar() > 0;
            }
            static const QByteArray blank = makeTestPdf(QSizeF(210, 297), QRectF());
            return automation::Variant::fromBytes(blank);
        };
        // Two drawing threads, so that page 1 can be drawn and written while the callback keeps
        // this document waiting.
        const auto results = convert({"/docs/report.docx"}, "png", 2);
        // value(0) gives a default outcome if the list is empty, where [0] would be out of range.
        QVERIFY(results.value(0).converted);
        QVERIFY(firstPageToldEarly);
        QCOMPARE(outcomes.pagesWritten.size(), 3);
        // Page 1 was told before page 3 had been handed over, and must still carry 3 as its count.
        for (const auto& [page, count] : outcomes.pagesWritten)
            QCOMPARE(count, 3);
    }

    void theOutputFolderItselfMayBeALink() {
        const QString real = root->filePath("real");
        QVERIFY(QDir().mkdir(real));
        // The real folder has to go first, because a link cannot be made under a name in use.
        QVERIFY(QDir(out).removeRecursively());
        QVERIFY(QFile::link(real, out));
        QVERIFY(convert({"/docs/hello.docx"})[0].converted);
        // The link is followed at this one place: the user named the output folder, whereas links
        // below it are refused.
        QCOMPARE(filesUnder(real), QStringList{"hello/1.png"});
    }

    void folderProblemsAreReasons_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("fileInTheWay");
        QTest::addColumn<FailureKind>("reason");
        QTest::newRow("missing output folder")
            << "missing" << false << FailureKind::OutputFolderMissing;
        QTest::newRow("a file where the folder goes")
            << "out" << true << FailureKind::CannotMakeFolder;
    }
    void folderProblemsAreReasons() {
        QFETCH(QString, output);
        QFETCH(bool, fileInTheWay);
        QFETCH(FailureKind, reason);
        // Points the fixture at the folder under test. For the first row it was never made, and
        // the batch is not to make it.
        out = root->filePath(output);
        if (fileInTheWay)
            QVERIFY(writeText(out + "/hello", "a file"));
        // Two pages, to see that the problem is told once for each page and not once for the
        // document.
        word->script.pageCount = 2;
        const auto results = convert({"/docs/hello.docx"});
        QVERIFY(!results[0].converted);
        QCOMPARE(results[0].reason.kind, reason);
        // Every page still says that it could not be saved.
        QCOMPARE(outcomes.messages.size(), 2);
    }

    // Whatever the system refuses on the way to a document's folder reaches the user as the
    // system's own reason, with the path it refused; a missing output folder is told as such.
    void theSystemsReasonReachesTheUser_data() {
        using Call = FailingFolderCalls::Call;
        QTest::addColumn<int>("call"); // -1: none, the condition is real
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("before"); // what the output folder holds
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("subject"); // relative to the output folder
        const QString claim = "report/.tessaly-source";
        const QString record = "report/.tessaly-complete.png.json";
        QTest::newRow("the output folder, EACCES")
            << int(Call::Open) << "." << EACCES << "" << FailureKind::CannotMakeFolder << "report";
        QTest::newRow("the output folder, EIO")
            << int(Call::Open) << "." << EIO << "" << FailureKind::CannotMakeFolder << "report";
        // A real condition, with no call made to fail: the output folder is a link to itself, and
        // the system itself answers ELOOP.
        QTest::newRow("the output folder, a loop of links (ELOOP)")
            << -1 << "" << ELOOP << "loop" << FailureKind::CannotMakeFolder << "report";
        // An error of 0 here means that ENOENT is injected but no system error is expected in the
        // reason, as a missing output folder has a kind of its own.
        QTest::newRow("the output folder, ENOENT")
            << int(Call::Open) << "." << 0 << "" << FailureKind::OutputFolderMissing << ".";
        QTest::newRow("the document's folder there, EIO")
            << int(Call::Open) << "report" << EIO << "folder" << FailureKind::CannotMakeFolder
            << "report";
        QTest::newRow("its lock, ENOLCK") << int(Call::Lock) << "report" << ENOLCK << ""
                                          << FailureKind::CannotLockFolder << "report";
        QTest::newRow("its lock, EIO") << int(Call::Lock) << "report" << EIO << ""
                                       << FailureKind::CannotLockFolder << "report";
        // Not a failure: where the file system has no locks, the document is converted without
        // one.
        QTest::newRow("its lock, a file system without locks (EOPNOTSUPP)")
            << int(Call::Lock) << "report" << EOPNOTSUPP << "" << FailureKind::None << "";
        // A claim that is there and cannot be read is a failure. It does not count as another
        // document's, which would have sent this one on to "report (2)".
        QTest::newRow("its claim, EACCES") << int(Call::Open) << claim << EACCES << "claim"
                                           << FailureKind::CannotReadFile << claim;
        QTest::newRow("its claim, EIO")
            << int(Call::Read) << claim << EIO << "claim" << FailureKind::CannotReadFile << claim;
        QTest::newRow("a record of a folder without a claim, EIO")
            << int(Call::Read) << record << EIO << "record" << FailureKind::CannotReadFile
            << record;
        QTest::newRow("a record of a folder without a claim, EACCES")
            << int(Call::Open) << record << EACCES << "record" << FailureKind::CannotReadFile
            << record;
        // A folder without a claim is searched for completion records, so a listing that fails
        // leaves open whose folder it is.
        QTest::newRow("the listing of a folder without a claim, EIO")
            << int(Call::List) << "report" << EIO << "folder" << FailureKind::CannotReadFolder
            << "report";
        // The document has one page, so 2.png is stale; the conversion fails if it cannot be
        // removed.
        QTest::newRow("an older page, EIO")
            << int(Call::Remove) << "report/2.png" << EIO << "older page"
            << FailureKind::CannotWritePicture << "report/2.png";
    }
    void theSystemsReasonReachesTheUser() {
        QFETCH(int, call);
        QFETCH(QString, path);
        QFETCH(int, error);
        QFETCH(QString, before);
        QFETCH(FailureKind, kind);
        QFETCH(QString, subject);
        const QString document = "/docs/report.docx";
        // One text serves as claim and as completion record, since either says whose folder it is
        // by the Base64 of the document's path.
        const QByteArray claim =
            "{\"sourceBytes64\":\"" + encodeLocalPath(document).toBase64() + "\"}";
        // The remaining rows make no folder here: with an empty "before" the batch makes it
        // itself.
        if (before != "" && before != "loop")
            QVERIFY(QDir(out).mkdir("report"));
        if (before == "claim" || before == "older page")
            QVERIFY(writeText(out + "/report/.tessaly-source", claim));
        if (before == "record")
            QVERIFY(writeText(out + "/report/.tessaly-complete.png.json", claim));
        if (before == "older page")
            QVERIFY(writeText(out + "/report/2.png", "an older page"));
        // A link pointing at itself, so that opening it can never come to an end.
        if (before == "loop")
            QVERIFY(QDir(out).removeRecursively() && QFile::link(out, out));
        // Empty for the row with a real condition. Otherwise the calls fail from here until the
        // test function ends, the whole conversion included.
        std::optional<FailingFolderCalls> failing;
        if (call >= 0)
            failing.emplace(root->path(), FailingFolderCalls::Call(call),
                            path == "." ? "out" : "out/" + path, error == 0 ? ENOENT : error);
        const DocumentOutcome outcome = convert({document})[0];
        // Without this, a row would prove nothing once the code no longer made the call it
        // refuses.
        if (failing)
            QVERIFY(failing->failures() > 0);
        QCOMPARE(outcome.reason.kind, kind);
        // The one row expected to convert is the file system without locks.
        QCOMPARE(outcome.converted, kind == FailureKind::None);
        if (kind == FailureKind::None)
            return;
        QCOMPARE(outcome.reason.subject, subject == "." ? out : out + "/" + subject);
        QCOMPARE(outcome.reason.systemError, error);
        // The message must end in the system's own words for the error; a missing output folder
        // has none to show.
        if (error != 0)
            QVERIFY2(
                outcome.reason.english().endsWith(QString::fromLocal8Bit(std::strerror(error))),
                qPrintable(outcome.reason.english()));
    }

    // What a failed document leaves of this batch goes, and what cannot be removed is told.
    void whatAFailedDocumentLeavesIsRemovedOrTold_data() {
        using Call = FailingFolderCalls::Call;
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("left"); // in the output folder
        QTest::newRow("nothing refused")
            << -1 << "" << 0 << FailureKind::None << "" << QStringList{};
        // The claim goes before the folder, which cannot be removed with something in it. If the
        // claim stays, both stay.
        QTest::newRow("the claim, EIO")
            << int(Call::Remove) << "report/.tessaly-source" << EIO << FailureKind::CannotWriteFile
            << "report/.tessaly-source" << QStringList{"report", "report/.tessaly-source"};
        // The claim is already gone when the folder is refused, so an empty folder is left and
        // named in the reason.
        QTest::newRow("the folder, EIO")
            << int(Call::Remove) << "report" << EIO << FailureKind::CannotWriteFile << "report"
            << QStringList{"report"};
        // Someone else has put a file there in the meantime. The folder is then rightly kept, so
        // this is not told as a failure.
        QTest::newRow("the folder, filled meanwhile (ENOTEMPTY)")
            << int(Call::Remove) << "report" << ENOTEMPTY << FailureKind::None << ""
            << QStringList{"report"};
        // Without a listing nothing is removed, the claim included.
        QTest::newRow("its listing, EIO")
            << int(Call::List) << "report" << EIO << FailureKind::CannotReadFolder << "report"
            << QStringList{"report", "report/.tessaly-source"};
    }
    void whatAFailedDocumentLeavesIsRemovedOrTold() {
        QFETCH(int, call);
        QFETCH(QString, path);
        QFETCH(int, error);
        QFETCH(FailureKind, kind);
        QFETCH(QString, subject);
        QFETCH(QStringList, left);
        FolderClaims claims;
        DocumentFolder folder = claimDocumentFolder(out, {}, "/docs/report.docx", claims, {});
        // The folder may be cleared away because this claim made both it and the claim file.
        QVERIFY(!folder.failure.isFailure() && folder.created && folder.claimedNow);
        // Set up after the claim, so that only the clearing up meets the refused calls. Paths are
        // relative to the output folder here.
        std::optional<FailingFolderCalls> failing;
        if (call >= 0)
            failing.emplace(out, FailingFolderCalls::Call(call), path, error);
        DocumentOutcome failed;
        failed.fail(FailureReason::of(FailureKind::Damaged));
        // Returns what went wrong in the clearing up, not why the document failed: with nothing
        // refused it is None, although the document counts as damaged.
        const FailureReason told = finishDocumentFolder(folder, failed, "png");
        QCOMPARE(told.kind, kind);
        if (kind != FailureKind::None) {
            QCOMPARE(told.subject, out + "/" + subject);
            QCOMPARE(told.systemError, error);
        }
        // The calls work again before the test makes its own listing.
        failing.reset();
        QStringList entries;
        // Top-level entries come first and those of "report" after them, the order in which the
        // table gives them.
        for (const QString& entry :
             QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            entries << entry;
        if (QDir(out).exists("report"))
            for (const QString& entry :
                 QDir(out + "/report")
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                entries << "report/" + entry;
        QCOMPARE(entries, left);
    }

    void aNameThatIsNotUtf8KeepsItsBytes() {
        // The byte e9 followed by a dot is not valid UTF-8, so an ordinary conversion to QString
        // and back would lose it.
        const QByteArray latin("latin\xe9.docx");
        const QString document = decodeLocalPath("/docs/" + latin);
        QCOMPARE(encodeLocalPath(document), "/docs/" + latin);
        QVERIFY(convert({document})[0].converted);
        // Compared as raw bytes, because a name decoded by Qt would not show whether the byte was
        // kept.
        QCOMPARE(rawEntries(out), QList<QByteArray>{"latin\xe9"});
        // Word is given the same decoded path that the batch got.
        QCOMPARE(word->openedPath, document);
        // Qt cannot name the folder to remove it.
        const QByteArray folder = QFile::encodeName(out) + "/latin\xe9";
        ::unlink((folder + "/1.png").constData());
        ::rmdir(folder.constData());
    }

    void pathsRoundTripAndPrintSafely_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("printed");
        QTest::newRow("ascii") << QByteArray("/a/b.doc") << "/a/b.doc";
        QTest::newRow("chinese") << QByteArray("/文档/报告.docx") << "/文档/报告.docx";
        QTest::newRow("latin-1 byte") << QByteArray("/a/caf\xe9.doc") << "/a/caf\\xe9.doc";
        // The first two bytes of a three-byte character: both are kept and printed one by one.
        QTest::newRow("cut sequence") << QByteArray("/a/\xe6\x96.doc") << "/a/\\xe6\\x96.doc";
        // These bytes spell U+DCE9, a lone surrogate, which UTF-8 does not allow. They must come
        // back as the same three bytes and not be taken for something else.
        QTest::newRow("encoded surrogate") << QByteArray("/\xed\xb3\xa9") << "/\\xed\\xb3\\xa9";
        QTest::newRow("escape sequence") << QByteArray("/a/\x1b[2J.doc") << "/a/\\e[2J.doc";
        QTest::newRow("new line and tab") << QByteArray("/a\n\tb") << "/a\\n\\tb";
        // c2 9b is valid UTF-8 for the control character U+009B, so it prints as one escape and
        // not as two bytes.
        QTest::newRow("delete and C1") << QByteArray("/a\x7f\xc2\x9b") << "/a\\x7f\\x9b";
        QTest::newRow("emoji") << QByteArray("/\xf0\x9f\x93\x84.doc") << "/\xf0\x9f\x93\x84.doc";
        // U+202E turns the text after it around, so a terminal would show this name as
        // reportcod.jpg.
        QTest::newRow("right-to-left override")
            << QByteArray("/a/report\xe2\x80\xaegpj.doc") << "/a/report\\u202egpj.doc";
        // The literal is split because "b" is a hexadecimal digit and would otherwise be read as
        // part of the escape before it.
        QTest::newRow("line separator") << QByteArray("/a\xe2\x80\xa8"
                                                      "b")
                                        << "/a\\u2028b";
        // The bytes are U+E0001, an invisible character. It is too large for four digits, hence \U
        // with eight, while the emoji above, also beyond the first plane, is printed as it is.
        QTest::newRow("tag character beyond the first plane") << QByteArray("/a\xf3\xa0\x80\x81"
                                                                            "b")
                                                              << "/a\\U000e0001b";
    }
    void pathsRoundTripAndPrintSafely() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, printed);
        const QString path = decodeLocalPath(bytes);
        // Whatever the bytes are, decoding must lose nothing, or the document could not be opened
        // under its name again.
        QCOMPARE(encodeLocalPath(path), bytes);
        QCOMPARE(printablePath(path), printed);
        // fromUtf8 replaces what is invalid, so bytes that survive the round trip are valid UTF-8.
        // For these the decoded path has to be the ordinary QString.
        if (QString::fromUtf8(bytes).toUtf8() == bytes)
            QCOMPARE(path, QString::fromUtf8(bytes));
    }

    void severalDrawingThreadsWriteTheSamePictures() {
        word->script.pageCount = 5;
        // The reference run, with 0 drawing threads; the run with three must make the same files
        // with the same bytes.
        convert({"/docs/a.docx", "/docs/b.docx"}, "png", 0);
        const QStringList serial = filesUnder(out);
        QMap<QString, QByteArray> bytes;
        for (const QString& file : serial)
            bytes.insert(file, readAll(out + "/" + file));
        // Emptied in between, so that the second comparison cannot pass on files of the first run.
        QVERIFY(QDir(out).removeRecursively() && QDir().mkdir(out));
        convert({"/docs/a.docx", "/docs/b.docx"}, "png", 3);
        QCOMPARE(filesUnder(out), serial);
        for (const QString& file : serial)
            QCOMPARE(readAll(out + "/" + file), bytes.value(file));
        // Each document was reported under its own index. A QMap gives its keys sorted, so the
        // order of finishing is left open.
        QCOMPARE(outcomes.done.keys(), (QList<int>{0, 1}));
    }
};

// Supplies main. The moc output has to be included after it, since a class with Q_OBJECT is
// defined in this source and not in a header.
QTEST_MAIN(OutputFolderTest)
#include "tst_output_folder.moc"
