// Password-protected documents through tessaly-convert: encrypted by LibreOffice in the test,
// opened with the passwords of a file, and the passwords never written anywhere.
#include "tests/cli/ProgramRun.h"
#include "tests/office/DocxFixtures.h"
#include "tests/office/LibreOfficeSave.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Encrypts three documents and adds a plain one before the tests, then runs the converter on them
// and judges it by exit code, report lines, standard error and the files it leaves. The tests
// share the documents and the password file that initTestCase writes. Each test has an output
// folder of its own, so what one run leaves cannot satisfy another's checks.
const QString kPassword = QStringLiteral("s3cret \u5bc6\u7801");
// Never put in the password file, so the document locked with it has to stay closed.
const QString kOtherPassword = QStringLiteral("nobody knows");

// The report's lines by the file name of their document.
QMap<QString, QJsonObject> reportBySource(const QByteArray& text) {
    QMap<QString, QJsonObject> lines;
    // Keyed by the bare name, so a later line for an equal name would replace the earlier one; the
    // count of lines is only meaningful while the documents' names differ.
    for (const QJsonObject& line : reportLines(text))
        lines.insert(QFileInfo(line["source"].toString()).fileName(), line);
    return lines;
}

// Every file below `folder`, hidden ones too, in one.
QByteArray everythingUnder(const QString& folder) {
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened adds nothing to the result.
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

} // namespace

class PasswordDocumentsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir work;
    // Tests pick from this by position, so the order of appending matters: 0 is locked.docx, 3 is
    // the unprotected open.docx.
    QStringList documents;
    QString passwordFile;

private slots:
    void initTestCase() {
        const QString text = QStringLiteral("Nobody reads this without the password");
        const QList<std::tuple<QString, QString, QString>> made{
            {"locked.docx", "MS Word 2007 XML", kPassword},
            {"locked-97.doc", "MS Word 97", kPassword},
            {"other.docx", "MS Word 2007 XML", kOtherPassword}};
        for (const auto& [name, filter, password] : made) {
            const QByteArray bytes = fixtures::savedWithPassword(text, filter, password);
            // Empty bytes mean that the save failed; failing here keeps Qt Test from running the
            // tests without their documents.
            QVERIFY2(!bytes.isEmpty(), qPrintable(name));
            documents << work.filePath(name);
            QVERIFY(fixtures::writeFile(documents.last(), bytes));
        }
        documents << work.filePath("open.docx");
        QVERIFY(fixtures::writeFile(documents.last(), fixtures::portraitPages(1)));
        // Tried in turn: a wrong one first, an empty line that is none, CR LF line ends.
        passwordFile = work.filePath("passwords");
        // The password holds a space and characters beyond ASCII, so it opens its documents only
        // if the line is taken whole and read as UTF-8.
        QVERIFY(fixtures::writeFile(passwordFile, "wrong\r\n\r\n" + kPassword.toUtf8() + "\n"));
    }

    void passwordsFromAFileOrTheEnvironment_data() {
        QTest::addColumn<bool>("fromEnvironment");
        QTest::newRow("--password-file") << false;
        QTest::newRow("TESSALY_PASSWORD_FILE") << true;
    }
    void passwordsFromAFileOrTheEnvironment() {
        QFETCH(bool, fromEnvironment);
        QTemporaryDir out;
        QStringList arguments{"-s", "small", "-o", out.path(), "--report", "-"};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (fromEnvironment)
            environment.insert("TESSALY_PASSWORD_FILE", passwordFile);
        else
            arguments << "--password-file" << passwordFile;
        const ProgramRun run = runConvert(arguments + documents, {}, environment);
        // One failed document, other.docx, is enough for 1, though the other three convert.
        QCOMPARE(run.exitCode, 1);
        const QMap<QString, QJsonObject> lines = reportBySource(run.standardOutput);
        // One line for each document, the failed one included.
        QCOMPARE(lines.size(), 4);
        for (const char* name : {"locked.docx", "locked-97.doc"}) {
            QCOMPARE(lines[name]["status"].toString(), QStringLiteral("converted"));
            QVERIFY(lines[name]["password"].toBool());
        }
        QCOMPARE(lines["open.docx"]["status"].toString(), QStringLiteral("converted"));
        // A missing "password" key reads as false too, so the report may leave it out for a
        // document that needed none.
        QVERIFY(!lines["open.docx"]["password"].toBool());
        QCOMPARE(lines["other.docx"]["status"].toString(), QStringLiteral("failed"));
        QCOMPARE(lines["other.docx"]["reason"].toString(),
                 QStringLiteral("password-protected: no given password opens it"));
        QVERIFY2(run.standardError.contains("locked-97.doc: converted, 1 page, to " +
                                            out.filePath("locked-97") +
                                            " (opened with a password)"),
                 qPrintable(run.standardError));
        // Said nowhere: not on the console, in the report, the pictures or the records.
        for (const QString& password : {kPassword, kOtherPassword, QStringLiteral("wrong")}) {
            const QByteArray bytes = password.toUtf8();
            QVERIFY(!run.standardOutput.contains(bytes));
            QVERIFY(!run.standardError.toUtf8().contains(bytes));
            QVERIFY(!everythingUnder(out.path()).contains(bytes));
        }
    }

    void withoutPasswordsAProtectedDocumentSaysSo() {
        QTemporaryDir out;
        const ProgramRun run =
            runConvert({"-s", "small", "-o", out.path(), "--report", "-", documents[0]});
        QCOMPARE(run.exitCode, 1);
        // Compared whole: with no passwords given, the reason lacks the "no given password opens
        // it" of the test above.
        QCOMPARE(reportBySource(run.standardOutput)["locked.docx"]["reason"].toString(),
                 QStringLiteral("password-protected"));
    }

    void anUnreadablePasswordFileStopsTheRun() {
        QTemporaryDir out;
        // The document given is the unprotected one, which would convert without any password, so
        // only the missing password file can stop the run.
        const ProgramRun run = runConvert(
            {"-o", out.path(), "--password-file", work.filePath("no-such-file"), documents[3]});
        // 2 rather than the 1 of a failed document: the run ends before converting anything, as
        // the empty output folder confirms.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.standardError.contains("password file"), qPrintable(run.standardError));
        QVERIFY(everythingUnder(out.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(PasswordDocumentsTest)
#include "tst_password_documents.moc"
