// tessaly-office: the program's "Word.Application" automation server. It drives LibreOffice
// through LibreOfficeKit and answers one request at a time on the channel the program gave it.

#include "../protocol/ChannelIo.h"
#include "../protocol/WireProtocol.h"
#include "OfficeKit.h"
#include "PrivateProfile.h"
#include "ProcessConfinement.h"
#include "WordObjectModel.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace office;

namespace {

constexpr int exitUsage = 2;
constexpr int exitNoParent = 3;
constexpr int exitNoOffice = 4;

bool readRequest(int fd, wire::Request& request) {
    char prefix[4];
    if (wire::receiveAll(fd, prefix, sizeof prefix, std::nullopt) != wire::Transfer::Done)
        return false;
    const std::uint32_t length = wire::frameLength(prefix);
    if (length > wire::maxFrameBytes)
        return false;
    QByteArray body(static_cast<qsizetype>(length), Qt::Uninitialized);
    return wire::receiveAll(fd, body.data(), length, std::nullopt) == wire::Transfer::Done &&
           wire::decodeRequest(body, request);
}

// LibreOffice must find neither a display nor a proxy that leads anywhere, and keeps its
// temporary files in the private folder.
void prepareEnvironment(const QString& tempDir) {
    setenv("TMPDIR", QFile::encodeName(tempDir).constData(), 1);
    setenv("SAL_USE_VCLPLUGIN", "svp", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const char* name : {"http_proxy", "https_proxy", "ftp_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                             "FTP_PROXY", "all_proxy", "ALL_PROXY"})
        setenv(name, "http://127.0.0.1:9", 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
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
    parser.addOptions({channelOption, workDirOption, parentOption, memoryOption, officeOption});
    bool channelOk = false;
    bool parentOk = false;
    if (!parser.parse(arguments))
        return exitUsage;
    const int channel = parser.value(channelOption).toInt(&channelOk);
    const pid_t parent = parser.value(parentOption).toInt(&parentOk);
    const QString workDir = parser.value(workDirOption);
    if (!channelOk || !parentOk || workDir.isEmpty() || !QDir(workDir).exists())
        return exitUsage;

    const bool isolated = office::server::isolateNetwork();
    if (!office::server::dieWithParent(parent))
        return exitNoParent;
    office::server::lowestCpuPriority();
    if (const qulonglong limit = parser.value(memoryOption).toULongLong(); limit > 0)
        office::server::limitAddressSpace(limit);
    if (!isolated && qEnvironmentVariableIsSet("TESSALY_OFFICE_DEBUG"))
        std::fprintf(stderr, "tessaly-office: no network namespace, relying on settings\n");

    const QString tempDir = workDir + QStringLiteral("/tmp");
    QDir().mkpath(tempDir);
    prepareEnvironment(tempDir);
    const QString profileUrl =
        office::server::createPrivateProfile(workDir + QStringLiteral("/profile"));
    QString error;
    std::unique_ptr<office::server::OfficeKit> kit;
    if (!profileUrl.isEmpty())
        kit = office::server::OfficeKit::start(parser.value(officeOption), profileUrl, error);
    if (!kit) {
        std::fprintf(stderr, "tessaly-office: %s\n", qPrintable(error));
        return exitNoOffice;
    }

    office::server::WordObjectModel model(*kit, workDir);
    wire::Request request;
    QByteArray body;
    while (readRequest(channel, request)) {
        wire::Reply reply;
        switch (request.kind) {
        case wire::RequestKind::Release:
            model.release(request.objectId);
            continue;
        case wire::RequestKind::CreateApplication:
            reply = model.createApplication();
            break;
        case wire::RequestKind::Invoke:
            reply = model.invoke(request);
            break;
        }
        if (!wire::encodeReply(reply, body)) {
            reply = wire::Reply{};
            reply.hr = automation::DISP_E_TYPEMISMATCH;
            wire::encodeReply(reply, body);
        }
        const QByteArray frame = wire::frame(body);
        if (wire::sendAll(channel, frame.constData(), static_cast<size_t>(frame.size()),
                          std::nullopt) != wire::Transfer::Done)
            break;
    }
    // The program is gone or done with us. Skip LibreOffice's slow teardown; the program
    // removes the private folder.
    _exit(0);
}
