// Holds a document open in tessaly-office until it is killed: lets a test kill a program in the
// middle of its work, the way a user's program can end.
//
//   office_holder DOCUMENT     prints the server's process id once the document's pages exist

#include "engine/automation/ComApartment.h"
#include "engine/automation/DispatchCall.h"
#include "engine/automation/ProgIdRegistry.h"
#include "office/client/OfficeServer.h"
#include "office/client/ServerKeeper.h"

#include <QList>

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

using namespace automation;

int main(int argc, char* argv[]) {
    QCoreApplication program(argc, argv);
    if (argc != 2)
        return 2;
    office::ServerKeeper servers;
    office::registerOfficeServer(servers);
    CoInitialize();
    DispatchPtr word;
    if (FAILED(CreateObject(QStringLiteral("Word.Application"), word)))
        return 1;
    try {
        const DispatchPtr documents = getObject(word, 6, DISPATCH_PROPERTYGET);
        const DispatchPtr document = getObject(
            documents, 19, DISPATCH_METHOD, {Variant::fromBstr(QString::fromLocal8Bit(argv[1]))});
        const DispatchPtr window = getObject(word, 4, DISPATCH_PROPERTYGET);
        const DispatchPtr pane = getObject(window, 1, DISPATCH_PROPERTYGET);
        const DispatchPtr pages = getObject(pane, 19, DISPATCH_PROPERTYGET);
        invokeMember(pages, 2, DISPATCH_PROPERTYGET, VT_I4);
        std::printf("%ld\n", servers.runningPids().value(0));
        std::fflush(stdout);
        for (;;)
            pause();
    } catch (const AutomationError&) {
        return 1;
    }
}
