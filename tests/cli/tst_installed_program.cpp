// The programs as `cmake --install` lays them out, into a prefix or a staging folder that is
// not where the build was configured to go: they find their office server from where they run.
#include "tests/office/DocxFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs `program` with `arguments` and `environment`; the exit code, -1 when it did not end
// normally, and what it wrote to standard error.
std::pair<int, QString> run(const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(300000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

} // namespace

class InstalledProgramTest : public QObject {
    Q_OBJECT
private slots:
    void convertsFromWhereverItIsInstalled_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("staged");
        QTest::newRow("--prefix") << QString() << false;
        // A package build: installed for /opt/tessaly, staged elsewhere and run from there.
        QTest::newRow("DESTDIR") << QStringLiteral("/opt/tessaly") << true;
    }
    void convertsFromWhereverItIsInstalled() {
        QFETCH(QString, prefix);
        QFETCH(bool, staged);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Nothing may point the installed programs at the build tree.
        environment.remove(QStringLiteral("TESSALY_OFFICE"));
        const QString installPrefix = staged ? prefix : root.filePath("prefix");
        if (staged)
            environment.insert(QStringLiteral("DESTDIR"), root.path());
        const auto [installed, installLog] =
            run(QStringLiteral(TESSALY_CMAKE_COMMAND),
                {"--install", QStringLiteral(TESSALY_BUILD_DIR), "--prefix", installPrefix},
                environment);
        QVERIFY2(installed == 0, qPrintable(installLog));
        const QString top = staged ? root.path() + prefix : installPrefix;

        const QString program = top + QStringLiteral("/bin/tessaly-convert");
        QVERIFY(QFileInfo(program).isExecutable());
        QVERIFY(QFileInfo(top + QStringLiteral("/libexec/tessaly/tessaly-office")).isExecutable());
        QVERIFY(QFileInfo::exists(top + QStringLiteral("/share/man/man1/tessaly-convert.1")));
        QVERIFY(QFileInfo::exists(
            top + QStringLiteral("/share/bash-completion/completions/tessaly-convert")));

        const QString document = root.filePath("two pages.docx");
        QVERIFY(fixtures::writeFile(document, fixtures::portraitPages(2)));
        QVERIFY(QDir(root.path()).mkdir("out"));
        const auto [status, log] =
            run(program, {"-s", "small", "-f", "png", "-o", root.filePath("out"), document},
                environment);
        QVERIFY2(status == 0, qPrintable(log));
        QCOMPARE(QImage(root.filePath("out/two pages/2.png")).size(), QSize(840, 1188));
    }
};

QTEST_GUILESS_MAIN(InstalledProgramTest)
#include "tst_installed_program.moc"
