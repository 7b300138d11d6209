#pragma once

#include "common/SystemCalls.h"

#include <QString>

// Why a document was not converted, from where it happened (office server, client, page export,
// file system) to the user: the command line prints it in English, the window shows it in
// Chinese in the row's tooltip.
enum class FailureKind {
    None,
    FileMissing,         // subject: the document
    CannotOpenDocument,  // detail: the system's error text
    FileEmpty,           //
    NotWordDocument,     // detail: what the contents are instead, when known
    Damaged,             // detail: what LibreOffice said, when anything (not in the texts)
    PasswordProtected,   //
    WrongPassword,       // protected, and no password given for it opens it
    TooLarge,            //
    TimedOut,            // number: the time limit in seconds
    ServerStopped,       // detail: the signal's name, when a signal ended it
    CannotStartServer,   // subject: the document it was for, when known; detail: why
    OutputFolderMissing, // subject: the output folder
    CannotMakeFolder,    // subject: the folder; detail: the system's error text
    CannotLockFolder,    // subject: the folder; detail: the system's error text
    LinkNotFollowed,     // subject: the link
    NameNotEncodable,    // subject: the document
    PageNotDrawn,        // number: the page
    CannotWritePicture,  // subject: the picture; detail: the system's error text
    CannotWriteFile,     // subject: the file (a completion record, a report); detail: why
    CannotReadList,      // subject: the list of documents; detail: the system's error text
    NeedsRecursive,      // subject: the folder given
    CannotReadFolder,    // subject: a folder a search could not look into; detail: why
    CannotReadFile,      // subject: a file of the output folder; detail: the system's error text
    CannotWriteReport,   // subject: the report; detail: the system's error text
    Stopped,             // the batch was ended while this document ran
    Other,               // detail: whatever was said
};

struct FailureReason {
    FailureKind kind = FailureKind::None;
    QString subject;
    QString detail;
    int number = 0;
    // The errno value behind the detail, when the system said why: the window gives the
    // system's text in Chinese from it; the command line prints the detail.
    int systemError = 0;

    bool isFailure() const { return kind != FailureKind::None; }
    QString english() const;
    QString chinese() const;

    static FailureReason of(FailureKind kind, QString subject = {}, QString detail = {},
                            int number = 0) {
        return {kind, std::move(subject), std::move(detail), number};
    }
    // A reason whose detail is the system's text for `error` (an errno value). Inline, so that
    // the office server, which links none of the texts, makes its reasons the same way.
    static FailureReason ofSystemError(FailureKind kind, QString subject, int error) {
        FailureReason reason = of(kind, std::move(subject), systemErrorText(error));
        reason.systemError = error;
        return reason;
    }
};
