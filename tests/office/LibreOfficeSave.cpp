/*
 * Makes test documents by running soffice as a child process on files in temporary folders and
 * reading back what it wrote. A plain conversion goes through --convert-to, in one profile that
 * these conversions share. A save with a password takes another way: a flat document is written
 * whose load macro stores an encrypted copy and then ends LibreOffice, in a throwaway profile that
 * lets macros run. Success is judged in the end by the saved file, and failures come back as empty
 * bytes or false.
 */
#include "tests/office/LibreOfficeSave.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace fixtures {

namespace {

// One profile for every save of the test run: its first start is the slow one.
const QTemporaryDir& profile() {
    // Made at the first call and removed when the program ends, so later conversions find the
    // profile already set up.
    static const QTemporaryDir folder;
    return folder;
}

// Basic's string literal of `text`, in XML.
QString basicString(const QString& text) {
    // Basic writes a quote inside a string as two, so a"b becomes "a""b". XML escaping is not done
    // here: documentWithLoadMacro escapes the whole macro at once, and doing it twice would change
    // the text.
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("\"") + quoted + QStringLiteral("\"");
}

} // namespace

// The load event finds the macro by its path Standard.Module1.Main, so the library, module and Sub
// names in the template must stay in step with the link. Both texts are escaped for XML and put in
// by one arg call, which replaces in a single pass: a %2 inside the macro stays as it is.
QByteArray documentWithLoadMacro(const QString& text, const QString& macroBody) {
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="UTF-8"?>)"
               R"(<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
               R"(xmlns:dom="http://www.w3.org/2001/xml-events" )"
               R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
               R"(xmlns:script="urn:oasis:names:tc:opendocument:xmlns:script:1.0" )"
               R"(xmlns:ooo="http://openoffice.org/2004/office" )"
               R"(xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3" )"
               R"(office:mimetype="application/vnd.oasis.opendocument.text">)"
               R"(<office:scripts><office:script script:language="ooo:Basic"><ooo:libraries>)"
               R"(<ooo:library-embedded ooo:name="Standard"><ooo:module ooo:name="Module1">)"
               R"(<ooo:source-code>Sub Main)"
               "\n%1\nEnd Sub\n</ooo:source-code>"
               R"(</ooo:module></ooo:library-embedded></ooo:libraries></office:script>)"
               R"(<office:event-listeners><script:event-listener script:language="ooo:script" )"
               R"(script:event-name="dom:load" xlink:type="simple" xlink:href=")"
               R"(vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;location=document"/>)"
               R"(</office:event-listeners></office:scripts>)"
               R"(<office:body><office:text><text:p>%2</text:p></office:text></office:body>)"
               R"(</office:document>)")
        .arg(macroBody.toHtmlEscaped(), text.toHtmlEscaped())
        .toUtf8();
}

bool openWithMacrosAllowed(const QString& path) {
    // A profile for this call alone, removed on return, so the lowered macro security never
    // reaches the profile the conversions share.
    QTemporaryDir trusting;
    // QFile creates the file but not its folder, so the profile's user folder has to exist first.
    QDir().mkpath(trusting.filePath(QStringLiteral("user")));
    QFile settings(trusting.filePath(QStringLiteral("user/registrymodifications.xcu")));
    if (!settings.open(QIODevice::WriteOnly))
        return false;
    settings.write(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                   R"(<oor:items xmlns:oor="http://openoffice.org/2001/registry">)"
                   R"(<item oor:path="/org.openoffice.Office.Common/Security/Scripting">)"
                   R"(<prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>0</value></prop>)"
                   R"(</item></oor:items>)");
    // Closing flushes the settings to disk before soffice starts and reads them.
    settings.close();
    QProcess soffice;
    soffice.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The document is opened as a user would open it, without --convert-to, and the load event
    // runs the macro. Nothing here ends soffice, so a document whose macro does not do so keeps it
    // running until the wait below gives up.
    soffice.start(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(trusting.path()).toString(),
         QStringLiteral("--headless"), QStringLiteral("--norestore"), path});
    // Waits up to five minutes. A normal exit counts as success whatever the exit code; a crash
    // does not. A soffice that could not be started also makes the wait fail and gives false.
    if (soffice.waitForFinished(300000))
        return soffice.exitStatus() == QProcess::NormalExit;
    soffice.kill();
    // Waits for the killed process to be gone before its profile folder is removed.
    soffice.waitForFinished();
    return false;
}

// The values enter the macro as Basic string literals through one arg call, so quotes or a %3 in
// the password survive unchanged. Dim args(1) gives an array with indexes 0 and 1, room for
// exactly the filter and the password. The terminate line is what lets openWithMacrosAllowed
// return before its time limit.
QByteArray savedWithPassword(const QString& text, const QString& filter, const QString& password) {
    QTemporaryDir work;
    // The name has no extension: the filter passed to storeToURL decides the format.
    const QString saved = work.filePath(QStringLiteral("saved"));
    // The document saves a copy of itself through the store arguments a user's Save As with a
    // password gives, then ends LibreOffice.
    const QString macro = QStringLiteral("  Dim args(1) As New com.sun.star.beans.PropertyValue\n"
                                         "  args(0).Name = \"FilterName\"\n"
                                         "  args(0).Value = %1\n"
                                         "  args(1).Name = \"Password\"\n"
                                         "  args(1).Value = %2\n"
                                         "  ThisComponent.storeToURL(%3, args())\n"
                                         "  StarDesktop.terminate()")
                              .arg(basicString(filter), basicString(password),
                                   basicString(QUrl::fromLocalFile(saved).toString()));
    const QString source = work.filePath(QStringLiteral("saver.fodt"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(documentWithLoadMacro(text, macro));
    file.close();
    if (!openWithMacrosAllowed(source))
        return {};
    // A normal end of soffice does not prove that the macro stored anything. If no file is there,
    // opening fails and the result is empty.
    QFile result(saved);
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

QByteArray savedByLibreOffice(const QByteArray& bytes, const QString& extension,
                              const QString& target) {
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("document.") + extension);
    QFile file(source);
    // A short write counts as failure too, so soffice is not given a truncated document.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    // A folder apart from the source, so that whatever lies in it afterwards was written by
    // soffice. The file's name need not be known, since its extension depends on the target.
    const QString output = work.filePath(QStringLiteral("saved"));
    QProcess soffice;
    soffice.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=") +
                       QUrl::fromLocalFile(profile().path()).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--norestore"),
                   QStringLiteral("--convert-to"), target, QStringLiteral("--outdir"), output,
                   source});
    soffice.waitForFinished(300000);
    soffice.readAllStandardOutput();
    const QStringList saved = QDir(output).entryList(QDir::Files);
    // No file, or a folder that was never made, means nothing was saved; with several files it
    // would be unclear which one to return.
    if (saved.size() != 1)
        return {};
    QFile result(output + QLatin1Char('/') + saved.first());
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

// The text goes in as RTF source, so a backslash or brace in it acts as markup. Characters outside
// Latin-1 are lost in the conversion to bytes.
QByteArray rtfText(const QString& text) {
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 %1\\par}")
        .arg(text)
        .toLatin1();
}

} // namespace fixtures
