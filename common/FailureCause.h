#pragma once

#include <cstdint>

// What stands behind a failure's kind where more is known, as data: each edge says it in its
// own words. The reason's systemError, number, causePath and pictureSize complete it, as noted.
enum class FailureCause : std::uint8_t {
    None,
    // Why the office server cannot be started (FailureKind::CannotStartServer).
    ServerProgramMissing,      // tessaly-office is nowhere to be found
    OfficeNotInstalled,        // causePath: LibreOffice's program folder, missing
    NoServerFolder,            // systemError: why the private folder cannot be made or locked
    NoServerChannel,           // systemError: why the channel cannot be made
    ServerNotRun,              // systemError: why tessaly-office cannot be run
    ServerNotWatched,          // systemError: why the started server cannot be watched
    ProgramEnding,             // the program ends and starts no server
    OfficeStartTimedOut,       // number: the time limit in seconds
    ServerEndedWhileStarting,  // number: the signal that ended it, or 0
    OfficeNotStarted,          // the server could not start LibreOffice and said nothing more
    OfficeKitNotStarted,       // causePath: LibreOffice's program folder it was started from
    WriterInterfaceMissing,    // causePath: the folder of Writer's interface files
    ServerFolderNotWritable,   // the private folder's profile or fonts cannot be written
    ServerTempFolderNotMade,   // systemError: why its temporary folder cannot be made
    DescriptorsNotClosed,      // systemError: why the descriptors it was started with stay open
    NoLandlock,                // the kernel offers no Landlock confinement
    ConfinementPathUnopenable, // causePath, systemError: a path the confinement cannot open
    ConfinementRuleRefused,    // causePath, systemError: the kernel refused its rule
    NoConfinementRuleSet,      // systemError
    ConfinementRefused,        // systemError: the kernel refused to confine the server
    AutomationRefused,         // number: the status CreateObject answered, with no reason left
    // What a document is instead of a Word document (FailureKind::NotWordDocument).
    NotTextDocument,
    NoConvertibleContents,
    CompoundFileWithoutWord,
    ZipWithoutTextDocument,
    OpenDocumentNotText,
    OfficeOpenXmlNotWord,
    // Why a document LibreOffice read gives nothing (FailureKind::Damaged and Other).
    NoDocumentFolder, // systemError, when known
    OutOfMemory,
    // Why a picture or a folder is not written (CannotWritePicture, CannotMakeFolder).
    NotRegularFileInTheWay,
    FileInTheWay,
    NoEncoder,
    PictureOutOfMemory,
    PictureNotEncoded,
    PictureSideTooLong,   // pictureSize, pictureFormat; number: the longest side the format holds
    PictureTooManyPixels, // pictureSize; number: the most pixels one picture may have
    // Why a list the program reads is refused (FailureKind::CannotReadFile).
    ListTooLarge, // larger than 1 MiB, far beyond any list a person keeps
    // Why --shard names no shard (FailureKind::UnusableShard; subject: what was given).
    ShardNotIndexOfCount,   // not I/N with 1 <= I <= N, nor auto
    ShardJobIndexUnusable,  // JOB_COMPLETION_INDEX without a usable TESSALY_SHARDS
    ShardSlurmTaskUnusable, // SLURM_ARRAY_TASK_ID that does not fit its array
    ShardNoScheduler,       // auto, and no scheduler's variables
};

// The highest value, for readers of the wire that check what they are given.
constexpr FailureCause lastFailureCause = FailureCause::ShardNoScheduler;
