#pragma once

#include "common/FailureCause.h"
#include "common/SystemCalls.h"

#include <QSize>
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
    ServerStopped,       // number: the signal that ended it, or 0
    CannotStartServer,   // subject: the document it was for, when known; cause: why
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
    CannotRemoveFolder,  // subject: a folder of the program's own; systemError: why it stays
    UnusableShard,       // subject: what --shard or the scheduler gave; cause: why it is no shard
    Stopped,             // the batch was ended while this document ran
    Other,               // detail: whatever was said
};

// The highest value, for readers of the wire that check what they are given.
constexpr FailureKind lastFailureKind = FailureKind::Other;

// One failure as data, from where it happened to the edge that tells it: the command line and
// the report say it in English, the window in Chinese, each from these fields and never from
// the other's text.
struct FailureReason {
    FailureKind kind = FailureKind::None;
    // What stands behind the kind, when more is known (see FailureCause).
    FailureCause cause = FailureCause::None;
    QString subject;
    // The file or folder the cause names, when it is not the subject: LibreOffice's folder, a
    // path the confinement could not take.
    QString causePath;
    // Words given by something outside the program (LibreOffice, a thrown exception), or the
    // system's text of systemError: shown as given, never read back.
    QString detail;
    int number = 0;
    // The errno value behind the failure, when the system said why: the window gives the
    // system's text in Chinese from it; the command line prints the system's own.
    int systemError = 0;
    // The picture refused for its size, and the format it was to be written in
    // (PictureSideTooLong, PictureTooManyPixels).
    QSize pictureSize;
    QString pictureFormat;

    bool isFailure() const { return kind != FailureKind::None; }
    QString english() const;
    QString chinese() const;
    // What is known of why, without the kind: the cause, the system's error or the words given.
    // The window's Chinese leaves out words that came in English.
    QString whyInEnglish() const;
    QString whyInChinese() const;

    static FailureReason of(FailureKind kind, QString subject = {}, QString detail = {},
                            int number = 0) {
        FailureReason reason;
        reason.kind = kind;
        reason.subject = std::move(subject);
        reason.detail = std::move(detail);
        reason.number = number;
        return reason;
    }
    // A reason of `kind` about `subject` for `cause`.
    static FailureReason about(FailureKind kind, QString subject, FailureCause cause) {
        FailureReason reason = because(kind, cause);
        reason.subject = std::move(subject);
        return reason;
    }
    // A reason of `kind` for `cause`, with the system's `error` behind it when there is one.
    static FailureReason because(FailureKind kind, FailureCause cause, int error = 0) {
        FailureReason reason;
        reason.kind = kind;
        reason.cause = cause;
        reason.systemError = error;
        return reason;
    }
    // A reason whose detail is the system's text for `error` (an errno value). Inline, so that
    // the office server, which links none of the texts, makes its reasons the same way.
    static FailureReason ofSystemError(FailureKind kind, QString subject, int error) {
        FailureReason reason = of(kind, std::move(subject), systemErrorText(error));
        reason.systemError = error;
        return reason;
    }
};
