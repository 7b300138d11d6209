#include "office/server/PrivateProfile.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace office::server {

namespace {

// Settings that matter for untrusted documents: no macro may run, nothing may be fetched (a
// manual proxy on a port nobody listens on, for when the network namespace is not available),
// no Java, no lock files and no recent-documents list. A profile that has never seen this version
// of LibreOffice makes it run its graphics self-tests at start-up, which takes seconds: the
// profile says it has seen every version.
// Tracked changes are drawn in one colour, red as Word marks its first reviewer's: LibreOffice's
// colour "by author" goes by the order in which the whole process met the authors, so a change
// would take another colour after other documents had been converted.
// Comments are not shown: the pictures leave them out, and the view the kit opens for each
// document would otherwise lay out a window beside the page for every comment, which took most
// of the load time of a document with many.
constexpr const char* settings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetProxyType" oor:op="fuse"><value>2</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyPort" oor:op="fuse"><value>9</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyPort" oor:op="fuse"><value>9</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetNoProxy" oor:op="fuse"><value></value></prop></item>
<item oor:path="/org.openoffice.Office.Java/VirtualMachine"><prop oor:name="Enable" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentSystemFileLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentOOoLockFile" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/History"><prop oor:name="PickListSize" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Revision/TextDisplay/Insert"><prop oor:name="Color" oor:op="fuse"><value>16711680</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Revision/TextDisplay/Delete"><prop oor:name="Color" oor:op="fuse"><value>16711680</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Revision/TextDisplay/ChangedAttribute"><prop oor:name="Color" oor:op="fuse"><value>16711680</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Display"><prop oor:name="Note" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>99.9</value></prop></item>
</oor:items>
)";

} // namespace

QString privateProfileFolder(const QString& workDir) {
    return workDir + QStringLiteral("/profile");
}

QString createPrivateProfile(const QString& profileDir) {
    const QString userDir = profileDir + QStringLiteral("/user");
    if (!QDir().mkpath(userDir))
        return {};
    QFile file(userDir + QStringLiteral("/registrymodifications.xcu"));
    if (!file.open(QIODevice::WriteOnly) || file.write(settings) < 0)
        return {};
    return QUrl::fromLocalFile(profileDir).toString(QUrl::FullyEncoded);
}

bool holdsDocumentsFonts(const QString& profileDir) {
    return !QDir(profileDir + QStringLiteral("/user/temp/embeddedfonts/fromdocs"))
                .isEmpty(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace office::server
