// tessaly-convert on big batches, with the real office server: folders searched, file lists,
// reports, resumed runs and shards as a cluster scheduler would run them.
#include "tests/cli/ProgramRun.h"
#include "tests/office/DocxFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class BigBatchesTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir work;
    QString tree;       // documents in folders
    QStringList corpus; // six documents for the shards

    // Writes a document of the given number of pages below the shared folder, making the parent
    // folders first, and returns its full path for use as an argument.
    QString document(const QString& relative, int pages) {
        const QString path = work.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        fixtures::writeFile(path, fixtures::portraitPages(pages));
        return path;
    }

private slots:
    void initTestCase() {
        tree = work.filePath("tree");
        document("tree/top.docx", 1);
        // The extensions in odd capitals check that the folder search ignores case, and the
        // nesting checks that subfolders are entered.
        document("tree/sub/dir/Deep.DOC", 2);
        document("tree/sub/other.DocX", 1);
        // Must leave no trace in the output, although it lies in a searched folder.
        fixtures::writeFile(work.filePath("tree/sub/notes.txt"), "not a document");
        // The page counts are 2, 3, 1, 2, 3, 1 for doc1 to doc6, 12 in all. The expected pictures
        // in the tests below follow from them.
        for (int i = 1; i <= 6; ++i)
            corpus << document(QStringLiteral("corpus/doc%1.docx").arg(i), 1 + i % 3);
    }

    void aFolderIsSearchedAndItsTreeMirrored() {
        QTemporaryDir out;
        const ProgramRun run = runConvert({"-r", "-s", "small", "-o", out.path(), tree});
        QCOMPARE(run.exitCode, 0);
        // The folders below tree come back in the output, with the document's name, less its
        // extension, as the last folder. The keys arrive sorted, so the expected list has to be in
        // that order too.
        QCOMPARE(picturesUnder(out.path()).keys(),
                 (QStringList{"sub/dir/Deep/1.jpg", "sub/dir/Deep/2.jpg", "sub/other/1.jpg",
                              "top/1.jpg"}));
        // Without --recursive a folder is a mistake, not a document.
        const ProgramRun refused = runConvert({"-o", out.path(), tree});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY(refused.standardError.contains("--recursive"));
    }

    void listsOfFiles_data() {
        QTest::addColumn<QByteArray>("separator");
        QTest::newRow("one per line") << QByteArray("\n");
        // As Windows tools write lists: the CR is not part of the name.
        QTest::newRow("CR LF line ends") << QByteArray("\r\n");
        // Built from a count and a character because QByteArray("\0") would stop at the NUL and be
        // empty.
        QTest::newRow("NUL-separated") << QByteArray(1, '\0');
    }
    void listsOfFiles() {
        QFETCH(QByteArray, separator);
        const bool nul = separator == QByteArray(1, '\0');
        QTemporaryDir out;
        // A name with a line break in it can only be listed when NUL separates the names, so it is
        // added for that row alone.
        const QString odd = document("lists/with\nnew line.docx", 1);
        // The list ends with a separator, which must not be taken as one more, nameless document.
        QByteArray list =
            QFile::encodeName(corpus[0]) + separator + QFile::encodeName(corpus[1]) + separator;
        if (nul)
            list += QFile::encodeName(odd) + separator;
        // The row's name serves as file name, so each row writes its own list.
        const QString listFile = work.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(fixtures::writeFile(listFile, list));
        QStringList arguments{"-s", "small", "-o", out.path(), "--files-from", listFile};
        if (nul)
            arguments << "-0";
        QCOMPARE(runConvert(arguments).exitCode, 0);
        QStringList expected{"doc1/1.jpg", "doc1/2.jpg", "doc2/1.jpg", "doc2/2.jpg", "doc2/3.jpg"};
        if (nul)
            expected.append("with\nnew line/1.jpg");
        QCOMPARE(picturesUnder(out.path()).keys(), expected);
        // From standard input, beside a document named on the command line.
        QTemporaryDir fromInput;
        // doc1 comes from standard input and doc3 from the command line; both have to be converted
        // in the one run.
        QCOMPARE(runConvert({"-s", "small", "-o", fromInput.path(), "--files-from", "-", corpus[2]},
                            QFile::encodeName(corpus[0]) + '\n')
                     .exitCode,
                 0);
        QCOMPARE(picturesUnder(fromInput.path()).keys(),
                 (QStringList{"doc1/1.jpg", "doc1/2.jpg", "doc3/1.jpg"}));
    }

    // A name with a new line, a direction mark and a byte that is not UTF-8: the report's text
    // escapes them, and its base64 fields give back the exact bytes of the document and its
    // folder.
    void theReportKeepsTheExactBytesOfNames() {
        QTemporaryDir out;
        const QByteArray name =
            QFile::encodeName(work.path()) + "/two\nlines \xe2\x80\xae caf\xe9.docx";
        const QByteArray whole = fixtures::portraitPages(1);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, whole.constData(), static_cast<std::size_t>(whole.size())),
                 static_cast<ssize_t>(whole.size()));
        ::close(fd);
        const ProgramRun run = runConvert(
            {"-s", "small", "-o", out.path(), "--report", "-", "--files-from", "-", "-0"},
            name + '\0');
        ::unlink(name.constData());
        QCOMPARE(run.exitCode, 0);
        const QList<QJsonObject> lines = reportLines(run.standardOutput);
        QCOMPARE(lines.size(), 1);
        const QJsonObject& line = lines[0];
        QVERIFY(!line["source"].toString().contains('\n'));
        QCOMPARE(QByteArray::fromBase64(line["sourceBytes64"].toString().toLatin1()), name);
        const QByteArray folder =
            QByteArray::fromBase64(line["outputBytes64"].toString().toLatin1());
        QCOMPARE(folder, QFile::encodeName(out.path()) + "/two\nlines \xe2\x80\xae caf\xe9");
        struct stat status {};
        QVERIFY(::stat((folder + "/1.jpg").constData(), &status) == 0 && S_ISREG(status.st_mode));
        // Qt cannot name the folder to remove it.
        QCOMPARE(QProcess::execute("rm", {"-rf", "--", out.path()}), 0);
    }

    // The reader is told in plain words; what LibreOffice said is kept for the report's detail.
    void aDamagedDocumentIsToldInPlainWords() {
        QTemporaryDir out;
        const QByteArray whole = fixtures::portraitPages(2);
        const QString truncated = work.filePath("truncated.docx");
        // Half of the file keeps a genuine beginning, so it is reported as damaged. Plain text
        // under the same extension is told apart as "not a Word document" in
        // theReportHasALinePerDocument.
        QVERIFY(fixtures::writeFile(truncated, whole.left(whole.size() / 2)));
        const ProgramRun run =
            runConvert({"-s", "small", "-o", out.path(), "--report", "-", truncated});
        QCOMPARE(run.exitCode, 1);
        const QList<QJsonObject> lines = reportLines(run.standardOutput);
        QCOMPARE(lines.size(), 1);
        const QString plain = QStringLiteral("damaged or not readable as a Word document");
        QCOMPARE(lines[0]["reason"].toString(), plain);
        const QString detail = lines[0]["detail"].toString();
        // Needed for the last check as well: every text contains the empty string, so an empty
        // detail would make it fail for the wrong reason.
        QVERIFY(!detail.isEmpty());
        // The line break right after the reason shows that nothing is appended to it on the
        // terminal.
        QVERIFY2(run.standardError.contains(": failed: " + plain + "\n"),
                 qPrintable(run.standardError));
        QVERIFY(!run.standardError.contains(detail));
    }

    void theReportHasALinePerDocument() {
        QTemporaryDir out;
        const QString broken = work.filePath("broken.docx");
        QVERIFY(fixtures::writeFile(broken, "not a document at all"));
        ProgramRun run =
            runConvert({"-s", "small", "-o", out.path(), "--report", "-", corpus[0], broken});
        QCOMPARE(run.exitCode, 1);
        QList<QJsonObject> lines = reportLines(run.standardOutput);
        QCOMPARE(lines.size(), 2);
        std::sort(lines.begin(), lines.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a["source"].toString() < b["source"].toString();
        });
        QCOMPARE(lines[0]["source"].toString(), broken);
        QCOMPARE(lines[0]["status"].toString(), QStringLiteral("failed"));
        // What the contents are not, said once in the reason and again alone in the detail.
        const QString unknown = QStringLiteral(
            "the contents are of no kind that converts (Word, RTF, OpenDocument text, WPS)");
        QCOMPARE(lines[0]["reason"].toString(), QStringLiteral("not a Word document: ") + unknown);
        QCOMPARE(lines[0]["detail"].toString(), unknown);
        QCOMPARE(lines[1]["source"].toString(), corpus[0]);
        QCOMPARE(lines[1]["status"].toString(), QStringLiteral("converted"));
        QCOMPARE(lines[1]["output"].toString(), out.filePath("doc1"));
        QCOMPARE(lines[1]["pages"].toInt(), 2);
        QCOMPARE(lines[1]["pictures"].toInt(), 2);
        QVERIFY(lines[1]["reason"].isNull());
        QVERIFY(lines[1]["seconds"].toDouble() > 0);
        // What drew the pictures, in the report and in the document's completion record.
        const QRegularExpression officeVersion(QStringLiteral("^\\d+\\.\\d+(\\.\\d+)*$"));
        for (const QJsonObject& line : lines) {
            QCOMPARE(line["tessaly"].toString(), QStringLiteral("8.2"));
            QVERIFY2(officeVersion.match(line["libreoffice"].toString()).hasMatch(),
                     qPrintable(line["libreoffice"].toString()));
        }
        const QString recordPath = out.filePath("doc1/.tessaly-complete.jpg.json");
        QFile recordFile(recordPath);
        QVERIFY(recordFile.open(QIODevice::ReadOnly));
        QJsonObject record = QJsonDocument::fromJson(recordFile.readAll()).object();
        recordFile.close();
        QCOMPARE(record["libreoffice"], lines[1]["libreoffice"]);
        QCOMPARE(record["tessaly"], lines[1]["tessaly"]);

        // A file is added to; a document converted before is skipped, even when another
        // LibreOffice drew it.
        const QString reportFile = work.filePath("report.jsonl");
        QFile::remove(reportFile);
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(runConvert({"-s", "small", "-o", out.path(), "--skip-existing", "--report",
                                 reportFile, corpus[0]})
                         .exitCode,
                     0);
            record["libreoffice"] = QStringLiteral("7.4.7.2");
            QVERIFY(fixtures::writeFile(recordPath, QJsonDocument(record).toJson()));
        }
        QFile file(reportFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        lines = reportLines(file.readAll());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1]["status"].toString(), QStringLiteral("skipped"));

        // A record is believed only with its pictures: one deleted since, and the document is
        // converted again, with its line saying why.
        QVERIFY(QFile::remove(out.filePath("doc1/2.jpg")));
        const ProgramRun again =
            runConvert({"-s", "small", "-o", out.path(), "--skip-existing", corpus[0]});
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.standardError.contains("converted, 2 pages, to " + out.filePath("doc1") +
                                              " (again: " + out.filePath("doc1/2.jpg") +
                                              " of the earlier conversion was missing)"),
                 qPrintable(again.standardError));
        QVERIFY(QFile::exists(out.filePath("doc1/2.jpg")));
    }

    void onlyTheAskedPages_data() {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QStringList>("pictures"); // of a three-page document
        QTest::newRow("first") << "1" << QStringList{"doc2/1.jpg"};
        QTest::newRow("list") << "1,3" << QStringList{"doc2/1.jpg", "doc2/3.jpg"};
        QTest::newRow("open end") << "2-" << QStringList{"doc2/2.jpg", "doc2/3.jpg"};
        QTest::newRow("past the last page") << "3-9" << QStringList{"doc2/3.jpg"};
        // Asking only for pages the document lacks is not an error: the run ends with 0 and writes
        // no picture.
        QTest::newRow("all past the end") << "5-" << QStringList{};
    }
    void onlyTheAskedPages() {
        QFETCH(QString, pages);
        QFETCH(QStringList, pictures);
        QTemporaryDir out;
        const ProgramRun run =
            runConvert({"-s", "small", "-o", out.path(), "--pages", pages, corpus[1]});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(picturesUnder(out.path()).keys(), pictures);
    }

    void jpegQualityIsHonoured() {
        QTemporaryDir low;
        QTemporaryDir standard;
        QTemporaryDir high;
        QCOMPARE(runConvert({"-o", low.path(), "--quality", "10", corpus[0]}).exitCode, 0);
        QCOMPARE(runConvert({"-o", standard.path(), corpus[0]}).exitCode, 0);
        QCOMPARE(runConvert({"-o", high.path(), "--quality", "100", corpus[0]}).exitCode, 0);
        // Compares the same page in each folder, so that only the quality can account for a
        // difference in bytes.
        const auto size = [](const QTemporaryDir& dir) {
            return QFileInfo(dir.filePath("doc1/1.jpg")).size();
        };
        QVERIFY(size(low) < size(standard));
        QVERIFY(size(standard) < size(high));
        // Low quality may shrink the file but not the picture, which keeps the pixels of the
        // default size.
        QCOMPARE(QImage(low.filePath("doc1/1.jpg")).size(), QSize(2100, 2970));
    }

    // What a cluster would do: shards over one list and one output folder.
    void shardsTogetherMakeOneRun() {
        const int shards = 3;
        QTemporaryDir whole;
        QCOMPARE(runConvert({"-s", "small", "-o", whole.path(), "--files-from", "-"},
                            QFile::encodeName(corpus.join('\n')))
                     .exitCode,
                 0);
        const QMap<QString, QByteArray> expected = picturesUnder(whole.path());
        QCOMPARE(expected.size(), 12);

        QTemporaryDir out;
        QMap<QString, int> converted; // source -> how many shards converted it
        // The first shard is killed after its first document and resumed.
        {
            QProcess first;
            first.start(QStringLiteral(TESSALY_CONVERT_PATH),
                        {"-s", "small", "-o", out.path(), "--shard", "1/3", "--report", "-",
                         "--skip-existing", "-j", "1", "--files-from", "-"});
            first.write(QFile::encodeName(corpus.join('\n')));
            first.closeWriteChannel();
            QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine(), 60000);
            first.kill();
            first.waitForFinished();
            for (const QJsonObject& line : reportLines(first.readAll()))
                if (line["status"].toString() == QLatin1String("converted"))
                    ++converted[line["source"].toString()];
        }
        for (int shard = 1; shard <= shards; ++shard) {
            const ProgramRun run =
                runConvert({"-s", "small", "-o", out.path(), "--shard",
                            QStringLiteral("%1/%2").arg(shard).arg(shards), "--skip-existing",
                            "--report", "-", "--files-from", "-"},
                           QFile::encodeName(corpus.join('\n')));
            QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
            for (const QJsonObject& line : reportLines(run.standardOutput)) {
                const QString source = line["source"].toString();
                if (line["status"].toString() == QLatin1String("converted"))
                    ++converted[source];
                // Only the killed run can have left a record in this new folder: it converted
                // the document, and was killed between the record and the report's line.
                if (line["status"].toString() == QLatin1String("skipped") &&
                    !converted.contains(source))
                    ++converted[source];
            }
        }
        QCOMPARE(converted.keys(), [&] {
            QStringList sorted = corpus;
            sorted.sort();
            return sorted;
        }());
        for (int times : converted)
            QCOMPARE(times, 1);
        QCOMPARE(picturesUnder(out.path()), expected);
    }

    // Shards counted wrong (the scheduler ran 2 of the 4 asked for) all end well; only the check
    // of the whole list tells the documents that no shard converted, in a form --files-from
    // reads back.
    void theCheckFindsWhatNoShardConverted() {
        QTemporaryDir out;
        const QString list = work.filePath("corpus.txt");
        QVERIFY(fixtures::writeFile(list, QFile::encodeName(corpus.join('\n'))));
        for (const char* shard : {"1/4", "2/4"})
            QCOMPARE(runConvert(
                         {"-s", "small", "-o", out.path(), "--shard", shard, "--files-from", list})
                         .exitCode,
                     0);
        const ProgramRun check = runConvert({"-s", "small", "-o", out.path(), "--check", list});
        QCOMPARE(check.exitCode, 1);
        QStringList sorted = corpus;
        sorted.sort();
        // Positions 2, 3 of every four: shards 3 and 4.
        QCOMPARE(QFile::decodeName(check.standardOutput),
                 QStringList({sorted[2], sorted[3]}).join('\n') + '\n');
        QVERIFY2(check.standardError.contains("2 of 6 documents have no complete pictures"),
                 qPrintable(check.standardError));
        // Other settings than the run's are no proof.
        QCOMPARE(runConvert({"-s", "large", "-o", out.path(), "--check", list}).exitCode, 1);

        QVERIFY(fixtures::writeFile(work.filePath("missing.txt"), check.standardOutput));
        QCOMPARE(runConvert({"-s", "small", "-o", out.path(), "--files-from",
                             work.filePath("missing.txt")})
                     .exitCode,
                 0);
        const ProgramRun again = runConvert({"-s", "small", "-o", out.path(), "--check", list});
        QVERIFY2(again.exitCode == 0, qPrintable(again.standardError));
        QVERIFY(again.standardOutput.isEmpty());
        // A document changed since is converted again, so it is not complete.
        fixtures::writeFile(sorted[0], fixtures::portraitPages(4));
        const ProgramRun changed = runConvert({"-s", "small", "-o", out.path(), "--check", list});
        QCOMPARE(changed.exitCode, 1);
        QCOMPARE(QFile::decodeName(changed.standardOutput), sorted[0] + '\n');
        QVERIFY(changed.standardError.contains("changed since"));
        fixtures::writeFile(sorted[0], fixtures::portraitPages(1 + 1 % 3));
    }
};

QTEST_GUILESS_MAIN(BigBatchesTest)
#include "tst_big_batches.moc"
