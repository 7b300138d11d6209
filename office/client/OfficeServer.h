#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

#include <sys/types.h>

// The program's side of tessaly-office, the "Word.Application" automation server over
// LibreOffice. Each thread that creates "Word.Application" objects is lent a server process of
// its own, kept warm from one document to the next; every document still gets its own
// Application, Open, Close and Quit. One owner (ServerKeeper) starts, checks, lends, rotates and
// ends every server, whichever thread asks: a server's life is never tied to a thread's.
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

// Makes "Word.Application" creatable through automation::CreateObject, served by tessaly-office,
// with its server lifetime: automation::WarmUpServers starts servers ahead so that the next
// documents find LibreOffice started; ReleaseThreadServer lets a thread's server wait for the
// next thread while fewer than that many wait, or ends it; EndAllServers is
// shutdownAllOfficeServers. Also allows servers again after shutdownAllOfficeServers.
//
// What a failure says, for the program to tell the user:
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
void registerOfficeServer(OfficeServerOptions options = {});

// What the servers said of protection weaker than asked for (no network namespace, no private
// memory folder), each text once, in the order first said. Empty while every server has it all.
QStringList officeServerNotices();

// The office servers whose processes run now, waiting or lent to a thread.
int runningOfficeServers();

// Ends the calling thread's server, if it has one, and removes its private folder. Objects still
// held fail their calls from then on. Call it when a batch ends.
void endThreadOfficeServer();

// Ends every server of every thread at once, from any thread: calls waiting for an answer fail
// at once, the processes are killed and no new server starts until registerOfficeServer is
// called again. For ending the program in the middle of a batch.
void shutdownAllOfficeServers();

// For a program that reaps orphaned processes (PID 1 of a container): reaps the ended child
// `pid`, or, when it is an office server, lets the server's owner collect it so that how it
// ended still reaches the document that was using it.
void reapChildProcess(pid_t pid);

// The process id of the calling thread's server, or 0: lets tests kill it.
long threadOfficeServerPid();

} // namespace office
