#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

// The program's side of tessaly-office, the "Word.Application" automation server over
// LibreOffice. A document's Application is made on a server process lent to it alone, kept warm
// from one document to the next; every document still gets its own Application, Open, Close and
// Quit. One owner, the ServerKeeper the program makes, starts, checks, lends, rotates and ends
// every server, whichever thread asks: a server's life is never tied to a thread's.
namespace office {

struct OfficeServerOptions {
    // The server executable. Empty: $TESSALY_OFFICE, else tessaly-office beside the running
    // program, else the installed one.
    QString serverPath;
    // A server is replaced after this many Application objects, so that its memory stays bounded.
    int documentsPerServer = 50;
    // Start-up of LibreOffice, cold caches included.
    std::chrono::milliseconds startTimeout{std::chrono::seconds(90)};
    // Calls that load or lay out a document (Open, Orientation, Count, the pages): big documents
    // take long, a hung LibreOffice does not answer at all.
    std::chrono::milliseconds documentTimeout{std::chrono::minutes(3)};
    // Every other call only hands out an object that already exists.
    std::chrono::milliseconds quickTimeout{std::chrono::seconds(20)};
    // LibreOffice's program folder. Empty: the system's, /usr/lib/libreoffice/program.
    QString officePath;
    // The server's address-space limit.
    std::uint64_t memoryLimitBytes = std::uint64_t{4} << 30;
    // Servers run only when nothing else wants the processor, as a desktop program's batch
    // should; a batch on the command line runs them at the program's own priority, so that
    // the program's drawing threads do not starve them.
    bool lowestPriority = false;
};

class ServerKeeper;

// Makes "Word.Application" creatable through automation::CreateObject, served by tessaly-office
// with servers lent by `servers`, which must outlive the registration's use. The objects made on
// one server hold its lease: when a document's last object goes, its server goes back to the
// keeper, which keeps it warm for the next document or ends it.
//
// What a failure says. Wherever the server or its client knows why, ExcepInfo.failure holds the
// reason as a value (FailureReason: kind, cause, errno, path), which the program tells the user in
// its own words; the codes and descriptions below are the automation layer's own contract.
// - CreateObject fails with CO_E_SERVER_EXEC_FAILURE when no server can be started, and leaves
//   automation::GetErrorInfo() with the reason in `description` and `scode`:
//   CO_E_SERVER_EXEC_FAILURE (the server is missing, or could not start LibreOffice: Writer's
//   interface files missing, no Landlock in the kernel, …), RPC_E_TIMEOUT (LibreOffice did not
//   start in time; `detail` = the limit in seconds) or RPC_E_DISCONNECTED (the server ended while
//   starting; `detail` = the signal that ended it, or 0).
// - A failed call answers DISP_E_EXCEPTION with ExcepInfo.scode one of word_error (WordErrors.h):
//   FileMissing, CannotOpen (the program could not open the document: `detail` = errno, the
//   system's text as the description), FileEmpty, NotWordDocument, PasswordProtected, TooLarge, or
//   Damaged with LibreOffice's words as the description; RPC_E_TIMEOUT with `detail` = the call's
//   limit in whole seconds; RPC_E_DISCONNECTED with `detail` = the signal that ended the server, or
//   0 when it exited. The refusals other than Damaged keep the server for the next document.
void registerOfficeServer(ServerKeeper& servers);

} // namespace office
