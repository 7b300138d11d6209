#pragma once

#include <QString>

// Why a document was not converted, from where it happened (office server, client, page export,
// file system) to the user: the command line prints it in English, the window shows it in
// Chinese in the row's tooltip.
enum class FailureKind {
    None,
    FileMissing,         // subject: the document
    FileEmpty,           //
    NotWordDocument,     //
    Damaged,             // detail: what LibreOffice said, when anything
    PasswordProtected,   //
    TooLarge,            //
    TimedOut,            // number: the time limit in seconds
    ServerStopped,       // detail: the signal's name, when a signal ended it
    CannotStartServer,   // detail: why
    OutputFolderMissing, // subject: the output folder
    CannotMakeFolder,    // subject: the folder; detail: the system's error text
    LinkNotFollowed,     // subject: the link
    NameNotEncodable,    // subject: the document
    PageNotDrawn,        // number: the page
    CannotWritePicture,  // subject: the picture; detail: the system's error text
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

    bool isFailure() const { return kind != FailureKind::None; }
    QString english() const;
    QString chinese() const;

    static FailureReason of(FailureKind kind, QString subject = {}, QString detail = {},
                            int number = 0) {
        return {kind, std::move(subject), std::move(detail), number};
    }
};
