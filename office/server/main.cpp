// tessaly-office: the program's "Word.Application" automation server. It drives LibreOffice
// through LibreOfficeKit and answers one request at a time on the channel the program gave it.

#include "common/Result.h"
#include "common/SystemCalls.h"
#include "office/protocol/ChannelIo.h"
#include "office/protocol/WireProtocol.h"
#include "office/server/AutoCorrectLists.h"
#include "office/server/FileNameLocale.h"
#include "office/server/FileSystemConfinement.h"
#include "office/server/FontConfiguration.h"
#include "office/server/InheritedDescriptors.h"
#include "office/server/OfficeKit.h"
#include "office/server/OrphanReaper.h"
#include "office/server/PrivateProfile.h"
#include "office/server/ProcessConfinement.h"
#include "office/server/WordObjectModel.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace office;

namespace {

constexpr int exitUsage = 2;
constexpr int exitNoParent = 3;

// The next request, with the open file that came with it, if any.
bool readRequest(int fd, wire::Request& request) {
    int file = -1;
    QByteArray body;
    const bool ok = wire::receiveFrame(fd, body, std::nullopt, &file) == wire::Transfer::Done &&
                    wire::decodeRequest(body, request);
    if (!ok && file >= 0)
        close(file);
    request.attachedFile = ok ? file : -1;
    return ok;
}

bool sendReply(int fd, wire::Reply reply) {
    QByteArray body;
    if (!wire::encodeReply(reply, body)) {
        reply = wire::Reply{};
        reply.hr = automation::DISP_E_TYPEMISMATCH;
        wire::encodeReply(reply, body);
    }
    const QByteArray frame = wire::frame(body);
    return wire::sendAll(fd, frame.constData(), static_cast<size_t>(frame.size()), std::nullopt) ==
           wire::Transfer::Done;
}

// Answers the program's first request, which waits for the start, with why the server cannot
// start, and ends the server.
[[noreturn]] void endWithStartFailure(int channel, FailureReason why) {
    std::fprintf(stderr, "tessaly-office: %s\n", qPrintable(why.english()));
    wire::Request request;
    if (readRequest(channel, request)) {
        if (request.attachedFile >= 0)
            close(request.attachedFile);
        wire::Reply reply;
        reply.hr = automation::CO_E_SERVER_EXEC_FAILURE;
        reply.source = QStringLiteral("Tessaly Office");
        // A value, which the program says in its own words.
        reply.failure = std::move(why);
        sendReply(channel, reply);
    }
    _exit(0);
}

// LibreOffice must find neither a display nor a proxy that leads anywhere, keeps its temporary
// files in the private folder and takes its fonts from the server's own configuration. The
// program started us with a minimal environment already.
void prepareEnvironment(const QString& workDir, const QString& tempDir, const QString& fonts) {
    office::server::useUtf8FileNames();
    setenv("TMPDIR", QFile::encodeName(tempDir).constData(), 1);
    setenv("HOME", QFile::encodeName(workDir).constData(), 1);
    setenv("FONTCONFIG_FILE", QFile::encodeName(fonts).constData(), 1);
    setenv("SAL_USE_VCLPLUGIN", "svp", 1);
    // LibreOffice asks gpgconf, found on the PATH, for GnuPG's folders three times as it
    // starts, forking a copy of itself each time, though the confinement refuses to run it: a
    // PATH that leads nowhere spares those forks, a tenth of every start.
    setenv("PATH", QFile::encodeName(workDir + QStringLiteral("/no-programs")).constData(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("FONTCONFIG_PATH");
    for (const char* name : {"http_proxy", "https_proxy", "ftp_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                             "FTP_PROXY", "all_proxy", "ALL_PROXY"})
        setenv(name, "http://127.0.0.1:9", 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
}

// The kit builds Writer's views, comment windows included, from Writer's interface files; the
// -nogui package lacks them, and every document with a comment would fail.
Result<> hasWriterInterface(const QString& officePath) {
    const QString folder =
        QDir(officePath).filePath(QStringLiteral("../share/config/soffice.cfg/modules/swriter/ui"));
    if (!QDir(folder).isEmpty(QDir::Files))
        return {};
    FailureReason missing = FailureReason::because(FailureKind::CannotStartServer,
                                                   FailureCause::WriterInterfaceMissing);
    missing.causePath = QDir::cleanPath(folder);
    return Failed(std::move(missing));
}

// What the server may read: LibreOffice's installation with the system's libraries, the fonts,
// a few system files that libraries read at start-up, and its own folder, which holds the
// document's copy, the profile and the font configuration.
office::server::FileSystemView fileSystemView(const QString& officePath, const QString& workDir) {
    office::server::FileSystemView view;
    const QString installation = QFileInfo(officePath + QStringLiteral("/..")).canonicalFilePath();
    view.readable =
        QStringList{
            installation,
            QStringLiteral("/usr/lib"),
            QStringLiteral("/usr/lib64"),
            QStringLiteral("/usr/share/libreoffice"),
            QStringLiteral("/etc/libreoffice"),
            QStringLiteral("/var/lib/libreoffice"),
            QStringLiteral("/var/spool/libreoffice"),
            QStringLiteral("/usr/share/liblangtag"),
            QStringLiteral("/usr/share/hyphen"),
            QStringLiteral("/usr/share/zoneinfo"),
            QStringLiteral("/etc/localtime"),
            QStringLiteral("/etc/ld.so.cache"),
        } +
        office::server::fontPaths();
    view.writable = {workDir};
    view.devices = {QStringLiteral("/dev/null"), QStringLiteral("/dev/urandom"),
                    QStringLiteral("/dev/random")};
    return view;
}

// Starts LibreOffice in the private folder, confined, or says why it cannot.
Result<std::unique_ptr<office::server::OfficeKit>> startOffice(const QString& officePath,
                                                               const QString& workDir) {
    const QString tempDir = workDir + QStringLiteral("/tmp");
    const QString fontDir = workDir + QStringLiteral("/fontconfig");
    if (::mkdir(QFile::encodeName(tempDir).constData(), 0700) != 0 && errno != EEXIST)
        return Failed(FailureReason::because(FailureKind::CannotStartServer,
                                             FailureCause::ServerTempFolderNotMade, errno));
    const QString fonts = office::server::writeFontConfiguration(fontDir);
    const QString profileUrl =
        office::server::createPrivateProfile(office::server::privateProfileFolder(workDir));
    if (fonts.isEmpty() || profileUrl.isEmpty())
        return Failed(FailureReason::because(FailureKind::CannotStartServer,
                                             FailureCause::ServerFolderNotWritable));
    prepareEnvironment(workDir, tempDir, fonts);
    if (Result<> writer = hasWriterInterface(officePath); !writer)
        return Failed(std::move(writer.error()));
    if (Result<> confined = office::server::confineFileSystem(fileSystemView(officePath, workDir));
        !confined)
        return Failed(std::move(confined.error()));
    return office::server::OfficeKit::start(officePath, profileUrl);
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption channelOption("channel-fd", "Request channel.", "fd");
    const QCommandLineOption workDirOption("work-dir", "Private folder (mode 0700).", "dir");
    const QCommandLineOption parentOption("parent-pid", "The program that started us.", "pid");
    const QCommandLineOption memoryOption("memory-limit", "Address-space cap in bytes.", "bytes");
    const QCommandLineOption officeOption("office-path", "LibreOffice's program folder.", "dir",
                                          "/usr/lib/libreoffice/program");
    const QCommandLineOption lowestPriorityOption(
        "lowest-priority", "Run only when nothing else wants the processor.");
    parser.addOptions({channelOption, workDirOption, parentOption, memoryOption, officeOption,
                       lowestPriorityOption});
    bool channelOk = false;
    bool parentOk = false;
    if (!parser.parse(arguments))
        return exitUsage;
    const int channel = parser.value(channelOption).toInt(&channelOk);
    const pid_t parent = parser.value(parentOption).toInt(&parentOk);
    const QString workDir = QFileInfo(parser.value(workDirOption)).absoluteFilePath();
    if (!channelOk || !parentOk || parser.value(workDirOption).isEmpty() || !QDir(workDir).exists())
        return exitUsage;

    // Nothing the program's side happened to leave open may stay with a server that reads
    // untrusted documents; its channel is all it needs.
    if (const Result<> closed = office::server::closeInheritedDescriptors(channel); !closed)
        endWithStartFailure(channel, FailureReason::because(FailureKind::CannotStartServer,
                                                            FailureCause::DescriptorsNotClosed,
                                                            closed.error().systemError));

    const bool isolated = office::server::isolateNetwork();
    const bool privateFolder =
        isolated && office::server::privateWorkFolder(QFile::encodeName(workDir).constData());
    // Only in the server's own mount namespace: elsewhere the folder would vanish for everyone.
    if (privateFolder)
        office::server::hideAutoCorrectLists(parser.value(officeOption));
    if (!office::server::dieWithParent(parent))
        return exitNoParent;
    if (parser.isSet(lowestPriorityOption))
        office::server::lowestCpuPriority();
    // Weaker protection is said to the program with the first Application, since this
    // process's own standard error goes nowhere the user looks.
    QStringList weaker;
    if (const qulonglong limit = parser.value(memoryOption).toULongLong(); limit > 0)
        if (const Result<> limited = office::server::limitAddressSpace(limit); !limited)
            weaker << QStringLiteral("no memory cap (the system refused it: %1): a document can "
                                     "take as much of the machine's memory as it gets")
                          .arg(limited.error().detail);
    // From here on the server may have threads: the namespaces are made, and the reaper takes
    // the priority just set.
    if (const Result<> reaper = office::server::becomeChildSubreaper(); reaper)
        office::server::reapOrphansInBackground();
    else
        weaker << QStringLiteral("LibreOffice's orphaned helpers are not reaped by the office "
                                 "server (the system refused it: %1): they go to the reaper "
                                 "above the program")
                      .arg(reaper.error().detail);
    if (!isolated)
        weaker << QStringLiteral("no network namespace (the kernel refused one): LibreOffice's "
                                 "settings alone keep documents from reaching the network");
    if (!privateFolder)
        weaker << QStringLiteral("no private memory folder: the document's copy and its pages "
                                 "are written to the disk under the temporary folder");
    const QString protectionNotice =
        weaker.isEmpty() ? QString()
                         : QStringLiteral("the office server runs with weaker protection: ") +
                               weaker.join(QStringLiteral("; "));
    if (!protectionNotice.isEmpty() && qEnvironmentVariableIsSet("TESSALY_OFFICE_DEBUG"))
        std::fprintf(stderr, "tessaly-office: %s\n", qPrintable(protectionNotice));

    Result<std::unique_ptr<office::server::OfficeKit>> started =
        startOffice(parser.value(officeOption), workDir);
    if (!started)
        endWithStartFailure(channel, std::move(started.error()));
    const std::unique_ptr<office::server::OfficeKit> kit = std::move(*started);
    wire::Request request;

    office::server::WordObjectModel model(*kit, workDir);
    while (readRequest(channel, request)) {
        wire::Reply reply;
        bool answer = true;
        switch (request.kind) {
        case wire::RequestKind::Release:
            model.release(request.objectId);
            answer = false;
            break;
        case wire::RequestKind::CreateApplication:
            reply = model.createApplication();
            if (automation::SUCCEEDED(reply.hr))
                reply.description = protectionNotice;
            break;
        case wire::RequestKind::Invoke:
            reply = model.invoke(request);
            break;
        }
        if (request.attachedFile >= 0)
            close(request.attachedFile);
        reply.takesNoOtherDocument = model.takesNoOtherDocument();
        if (answer && !sendReply(channel, std::move(reply)))
            break;
    }
    // The program is gone or done with us. Skip LibreOffice's slow teardown; the program
    // removes the private folder.
    _exit(0);
}
