#pragma once

#include "common/Result.h"
#include "engine/batch/DocumentOutcome.h"
#include "engine/pictures/OpenFolder.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// The name of a document's picture folder: its file name up to the first ".doc", found without
// regard to letter case (REPORT.DOCX gives "REPORT"). Empty when there is no ".doc", and also
// for "." and "..", which would lead out of the output folder.
QString documentBaseName(const QString& documentPath);

// The folder name a document gets: its base name; where that is empty, its file name without
// the last extension ("hello.zip" gives "hello"); where that is empty too, "document". Never
// "." or "..", never empty.
QString documentFolderName(const QString& documentPath);

// The folders a batch's documents hold, so that two documents of one batch never share one.
class FolderClaims {
public:
    std::mutex choosing; // one document at a time chooses its folder
    QSet<QString> held;  // relative to the output folder
    // The mirrored folders (relative to the output folder) that this batch made, and those of
    // them whose entries are on stable storage by now.
    std::mutex entries;
    QSet<QString> made;
    QSet<QString> synced;
};

// A document's folder under the output folder, claimed by claimDocumentFolder and locked against
// other runs for as long as this object lives. It is moved, never copied: the lock has one owner,
// and goes when that owner ends (or is assigned another folder), whoever still writes through
// `open`.
struct DocumentFolder {
    DocumentFolder() = default;
    DocumentFolder(const DocumentFolder&) = delete;
    DocumentFolder& operator=(const DocumentFolder&) = delete;
    DocumentFolder(DocumentFolder&&) noexcept = default;
    DocumentFolder& operator=(DocumentFolder&&) noexcept = default;

    QString path;     // outputDir/relative: where its pictures go, as messages show it
    QString relative; // relative to the output folder
    std::shared_ptr<OpenFolder> open;
    std::shared_ptr<FileDescriptor> parent; // the folder it lies in
    // The mirrored folders on the way to it, outermost first, each with the folder it lies in.
    struct OnTheWay {
        QString relative; // relative to the output folder
        QString path;
        std::shared_ptr<FileDescriptor> parent;
    };
    QList<OnTheWay> onTheWay;
    QByteArray name;         // its name there
    bool created = false;    // made by this batch: removed again if the document fails and
                             // leaves nothing in it
    bool claimedNow = false; // its claim was written by this batch
    FailureReason failure;   // why it cannot take pictures; empty when it can
    // The folder opened once more, for the lock alone: a lock belongs to an opening of the
    // folder, and this one is nobody else's.
    FileDescriptor lock;
};

// Finds, makes where missing, opens and locks the folder of `document`: below `subfolder` (empty,
// or a relative path such as "sub/dir") of `outputDir`, the first of NAME, "NAME (2)",
// "NAME (3)", … that is free or already this document's (FolderOwner), and that no other
// document of this batch holds (a folder the document holds already is kept, even where one
// before it has become free); then claims it for the document. The output folder itself may be a
// symbolic link, since the user chose it; below it a link is never followed. While another run
// holds the folder, this waits for it (and gives up with "stopped" once `stopped` says so). The
// choice depends only on the document and on what the folders hold, never on the other documents of
// the list.
DocumentFolder claimDocumentFolder(const QString& outputDir, const QString& subfolder,
                                   const QString& document, FolderClaims& claims,
                                   const std::function<bool()>& stopped);

// The folder claimDocumentFolder would give `document` now, found without making, claiming or
// locking anything: the copy that names it, else the first copy that names no other document.
// Null when there is none yet. Fails, with the system's reason, when a folder on the way, a
// claim or a record cannot be read.
Result<std::shared_ptr<OpenFolder>>
findDocumentFolder(const QString& outputDir, const QString& subfolder, const QString& document);

// Puts on stable storage the entries this batch made on the way to `folder`: each mirrored folder
// it made (once per batch), in the folder it lies in, and the document's folder itself, when this
// batch made it, in its parent. A completion record inside them may be written only after that.
// Fails with the system's reason.
Result<> syncFoldersMadeOnTheWay(const DocumentFolder& folder, FolderClaims& claims);

// After a document: when it converted, pictures of an earlier conversion that lie beyond its
// page count ("<k>.<extension>", k > pages) are removed, and nothing else; in a layout of its own
// (`layoutStem`, PageLayout::fileStem) those beyond the pictures it got ("<stem>-<k>.<extension>",
// k > pictures), and the pictures of other layouts stay; when it failed and
// left nothing in a folder that this batch claimed, the claim goes, and the folder too when this
// batch made it. Returns why the folder could not be put in order.
FailureReason finishDocumentFolder(const DocumentFolder& folder, const DocumentOutcome& outcome,
                                   const QString& extension, const QString& layoutStem = {});
