// --markup through tessaly-convert: a document with a comment and tracked changes, drawn as its
// own view shows it and with its changes marked.
#include "tests/cli/ProgramRun.h"
#include "tests/office/DocxFixtures.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Ink {
    int margin = 0;   // dark or coloured pixels in the page's right tenth
    int coloured = 0; // strongly coloured pixels anywhere: changes marked in colour
};

Ink inkOf(const QString& picture) {
    const QImage image = QImage(picture).convertToFormat(QImage::Format_RGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgb(image.pixel(x, y));
            const bool marked = pixel.value() < 160 || pixel.hsvSaturation() > 100;
            ink.margin += marked && x >= image.width() * 9 / 10;
            ink.coloured += pixel.hsvSaturation() > 128 && pixel.value() > 60;
        }
    return ink;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class MarkupTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir work;

    // The first page of `document` converted with `markup` (none given when empty).
    QString converted(const QString& document, const QString& markup) {
        const QString out = work.filePath("out-" + QFileInfo(document).baseName() + "-" +
                                          (markup.isEmpty() ? "default" : markup));
        QDir().mkpath(out);
        QStringList arguments{"-f", "png", "-s", "small", "-o", out};
        if (!markup.isEmpty())
            arguments << "--markup" << markup;
        const ProgramRun run = runConvert(arguments << document);
        if (run.exitCode != 0)
            qWarning("%s", qPrintable(run.standardError));
        return out + "/" + QFileInfo(document).baseName() + "/1.png";
    }

private slots:
    void whatEachChoiceShows_data() {
        QTest::addColumn<bool>("viewHidesChanges");
        QTest::newRow("the document shows its changes") << false;
        QTest::newRow("the document hides its changes") << true;
    }
    void whatEachChoiceShows() {
        QFETCH(bool, viewHidesChanges);
        const QString document = work.filePath(viewHidesChanges ? "hidden.docx" : "shown.docx");
        QVERIFY(fixtures::writeFile(document, fixtures::commentAndChanges(viewHidesChanges)));
        const QString byDefault = converted(document, {});
        const QString none = converted(document, "none");
        const QString changes = converted(document, "changes");
        for (const QString& picture : {byDefault, none, changes})
            QVERIFY2(QFile::exists(picture), qPrintable(picture));
        // None is what there always was, to the byte: the document's own view.
        QCOMPARE(bytesOf(none), bytesOf(byDefault));
        QCOMPARE(inkOf(none).coloured > 100, !viewHidesChanges);
        // Changes marks them, in colour, whatever the document's view says; comments stay off
        // the page.
        const Ink withChanges = inkOf(changes);
        QVERIFY(withChanges.coloured > 100);
        QCOMPARE(withChanges.margin, 0);
    }

    void anUnknownChoiceIsRefused() {
        const ProgramRun run = runConvert({"--markup", "all", "-o", work.path(), "a.docx"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.standardError.contains("use none or changes"), qPrintable(run.standardError));
    }
};

QTEST_GUILESS_MAIN(MarkupTest)
#include "tst_markup.moc"
