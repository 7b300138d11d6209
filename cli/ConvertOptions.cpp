/*
 * Declares the program's options with their help text, parses the arguments, and then turns the
 * values one by one into a ConvertOptions, returning at the first value that is wrong. Help and
 * version are answered before any value is judged. Some checks rest on earlier ones: the picture
 * format sets the largest side that --width, --height and --max-height may ask for, and the number
 * of size options given decides whether a grid falls back to thumbnails. Besides the arguments, it
 * consults the machine's limits, the output folder, the password file and, through a function
 * passed in, the environment. The caller acts on the returned action, and uses the options for
 * converting and checking alone.
 */
#include "cli/ConvertOptions.h"

#include "cli/PasswordFile.h"

#include "cli/ExitStatus.h"
#include "common/LocalPath.h"
#include "engine/batch/MachineCapacity.h"
#include "engine/pictures/PictureLimits.h"
#include "office/client/ProgramVersions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>

#include <utility>

#include <sys/stat.h>

namespace {

// These bounds feed both the help text and the checks below, so changing one here keeps the two in
// step.
constexpr int kMostJobs = 16;
// A day in seconds, 86400, which fits an int; the cast of the timeout further down relies on that.
constexpr int kLongestTimeout = 24 * 60 * 60;
constexpr int kFewestDotsPerInch = 10;
constexpr int kMostDotsPerInch = 2400;
constexpr int kMostGap = 1000;
constexpr int kMostColumns = 100;
// The width in pixels that a grid's pages get when none of --size, --dpi, --width and --height is
// given.
constexpr int kThumbnailWidth = 300;

// stat() follows symbolic links, so a link to a folder counts as one. A path that does not exist
// or cannot be reached gives false, the same as a plain file.
bool isFolder(const QString& path) {
    struct stat status {};
    return ::stat(encodeLocalPath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The options come back default-made, not as far as they were filled in, so a caller must look at
// the action before using them.
ParsedCommandLine usageError(const QString& text) {
    return {CommandLineAction::UsageError, {}, text};
}

} // namespace

// `arguments` must start with the program's name, as QCommandLineParser::parse() passes over the
// first entry. Relative paths for the output folder and the password file are resolved against
// `workingDir`, not against the process's current folder. As the first wrong value ends the work,
// the order of the checks decides which of several mistakes the user is told about.
ParsedCommandLine parseCommandLine(const QStringList& arguments, const QString& workingDir,
                                   const std::function<QString(const char*)>& environment) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Turns documents into pictures, one file per page:\n"
        "DIR/<document name>/<page>.<format>.\n"
        "Word (.doc, .docx, .dot, .dotx, .docm, .dotm), RTF (.rtf), OpenDocument text (.odt,\n"
        ".fodt, .ott) and WPS Writer (.wps, .wpt) documents are taken; each is judged by its\n"
        "contents, not its name, and no macro in it ever runs.\n\n"
        "A document's folder belongs to it: a hidden file in the folder names the document.\n"
        "A document takes NAME if that folder is free or already its own, else the first of\n"
        "NAME (2), NAME (3), ... that is; it never depends on the other documents listed, so\n"
        "running again, adding, removing or reordering documents never moves or overwrites\n"
        "another document's pictures. While another run converts into a folder, this run\n"
        "waits for it."));
    // The last argument here is a default: value() returns it when the option is absent, so the
    // checks below judge it like a typed value, while isSet() stays false. Options without a
    // default give an empty text, and their values must be read behind an isSet() test or be
    // allowed to be empty.
    const QCommandLineOption format(
        {"f", "format"},
        "Picture format (jpg): jpg, lossy at --quality, at most 65535 pixels a side, written "
        "row by row; png, lossless, written row by row; bmp, uncompressed, written row by row; "
        "webp, "
        "lossy at --quality or --lossless, at most 16383 pixels a side, held whole; tiff, "
        "every page of a document in one file, pages.tiff (with --layout long or grid one file "
        "a picture), deflate, or CCITT Group 4 with --color mono, written in strips.",
        "jpg|png|bmp|webp|tiff", "jpg");
    const QCommandLineOption color(
        "color",
        "Colours (color): color; gray, 256 greys; mono, black and white, every grey darker "
        "than a light grey made black, which keeps small text more legible than half grey or "
        "dithering. Grey and black-and-white pictures are held whole (but TIFF strips).",
        "color|gray|mono", "color");
    // With no value name, this is a plain flag: it takes no value, and isSet() is the whole
    // answer.
    const QCommandLineOption lossless("lossless", "WebP pictures lossless instead of lossy.");
    const QCommandLineOption size(
        {"s", "size"},
        "Picture size: large (4200 x 5940), medium (2100 x 2970) or small (840 x 1188), swapped "
        "for landscape pages; a page of another shape than A4 is drawn as large as fits, "
        "centred on white (medium).",
        "large|medium|small", "medium");
    const QCommandLineOption dpi(
        "dpi",
        QStringLiteral("Draw each page at N dots per inch of its own size, %1 to %2, instead of "
                       "--size: an A4 page at 300 dpi is 2480 x 3508, a Letter page 2550 x 3300, "
                       "a landscape page turned.")
            .arg(kFewestDotsPerInch)
            .arg(kMostDotsPerInch),
        "N");
    const QCommandLineOption width(
        "width",
        "Draw each page PX pixels wide, its shape kept, instead of --size (at most 65535 for "
        "jpg, 16383 for webp).",
        "PX");
    const QCommandLineOption height(
        "height",
        "Draw each page PX pixels tall, its shape kept, instead of --size (at most 65535 for "
        "jpg, 16383 for webp). A page whose picture would be over its format's limit or over "
        "268,435,456 pixels "
        "(1 GiB to draw) is refused before it is drawn, and its document fails.",
        "PX");
    const QCommandLineOption layout(
        "layout",
        QStringLiteral(
            "How the pages are laid out (pages): 'pages', a picture per page (1.jpg, 2.jpg, "
            "...); 'long', every page stacked top to bottom in one long picture, each at the "
            "width asked for (long-1.jpg; one too tall for its format, or for --max-height, is "
            "split at pages into long-1.jpg, long-2.jpg, ...); 'grid' or 'grid=COLUMNS', the "
            "pages small on sheets, %1 columns unless given, each page's number under it "
            "(grid-1.jpg, ...; each page %2 pixels wide unless --size, --dpi, --width or "
            "--height is given). Each layout keeps its own pictures and record in the "
            "document's folder.")
            .arg(PageLayout::kDefaultColumns)
            .arg(kThumbnailWidth),
        "pages|long|grid[=COLUMNS]", "pages");
    // The default gap is told in the text but not given to the parser; when the option is absent,
    // the value already in `options.layout` stays.
    const QCommandLineOption gap(
        "gap",
        QStringLiteral("The light grey between the pages of a long picture or a sheet, in "
                       "pixels, 0 to %1 (%2).")
            .arg(kMostGap)
            .arg(PageLayout::kDefaultGap),
        "PX");
    const QCommandLineOption maxHeight(
        "max-height",
        "Split long pictures and sheets at pages so that none is taller than PX, as phones and "
        "chat programs refuse very tall pictures (a single page taller than PX is a picture of "
        "its own).",
        "PX");
    // The default "." is resolved against `workingDir` like a typed path, so leaving the option
    // out writes into that folder.
    const QCommandLineOption output(
        {"o", "output"}, "Existing folder to write into (the current folder).", "DIR", ".");
    // A container's own limits count, not the host's: say which one gives the number.
    const ContainerLimits machine = readContainerLimits();
    // Both limits are worked out on each run, even without --help, because the help text is put
    // together before the arguments are parsed. Here they fill that text and nothing else: they do
    // not change `options.jobs`.
    const JobsLimit memoryHolds = serversMemoryAllows(machine);
    const JobsLimit byDefault = defaultJobs(machine);
    // arg() fills the lowest-numbered marker still left, so the calls below must follow the
    // numbers and not the places in the text: %2, the GiB figure, comes last in the sentence but
    // second in the chain.
    const QCommandLineOption jobs(
        {"j", "jobs"},
        QStringLiteral("Documents converted at once, each by an office server of its own, 1 to "
                       "%1. There are never more servers than the available memory holds at "
                       "--server-memory each (here: %3, from %4); by default as many as the "
                       "processors and the memory allow, or TESSALY_JOBS (here: %5, from %6). "
                       "Whatever a document does, a server is stopped at %2 GiB (its address "
                       "space and its private folder, which lives in memory).")
            .arg(kMostJobs)
            .arg(static_cast<double>(kServerMemoryBytes) / (1 << 30), 0, 'f', 2)
            .arg(memoryHolds.count)
            .arg(memoryHolds.source)
            .arg(byDefault.count)
            .arg(byDefault.source),
        "N");
    // The shift by 20 turns the reservation from bytes into MiB, the unit in which this option is
    // typed.
    const QCommandLineOption serverMemory(
        "server-memory",
        QStringLiteral("The memory --jobs plans with for each office server, in MiB, %1 to %2 "
                       "(%3: the most one server took, with its private folder, on 540 real "
                       "documents, and a fifth more). Drawing the pictures takes up to about "
                       "1 GiB more for the whole program.")
            .arg(kLeastServerMemoryMiB)
            .arg(kMostServerMemoryMiB)
            .arg(kServerReservationBytes >> 20),
        "MIB");
    const QCommandLineOption recursive(
        {"r", "recursive"},
        "A DOCUMENT that is a folder is searched, with its subfolders, for files with the "
        "extensions above, in any letter case; "
        "below DIR the pictures mirror its folder tree: DIR/sub/dir/<name>/<page>.<format>.");
    const QCommandLineOption filesFrom(
        "files-from",
        "Also convert the documents listed in FILE, one path per line ('-': standard "
        "input).",
        "FILE");
    const QCommandLineOption nullSeparated({"0", "null"},
                                           "The paths in --files-from end with NUL, as find "
                                           "-print0 writes them, instead of a new line.");
    const QCommandLineOption skipExisting(
        "skip-existing",
        "Skip a document whose pictures an earlier run completed with the same format, size "
        "(or --dpi, --width, --height), quality and pages, while the document is unchanged. The "
        "record of that run names the "
        "Tessaly and LibreOffice that drew the pictures; a record of other versions still "
        "counts: to draw the pictures again after an upgrade, leave out --skip-existing.");
    const QCommandLineOption report(
        "report",
        "Write one JSON line per document to FILE ('-': standard output): source, "
        "output, status (converted, failed or skipped), pages, pictures, seconds, "
        "password (whether a password opened it) and reason, with the versions of Tessaly and "
        "LibreOffice; sourceBytes64 and outputBytes64 hold the exact bytes of the two paths "
        "(base64), for names that are not UTF-8 or hold control characters. An existing FILE "
        "is added to.",
        "FILE");
    const QCommandLineOption shard(
        "shard",
        "Convert only shard I of N (1 <= I <= N) of the documents, split by their place "
        "in the sorted list; 'auto' takes I and N from a Kubernetes Indexed Job "
        "(JOB_COMPLETION_INDEX, TESSALY_SHARDS) or a Slurm job array (the task's place in the "
        "array, of SLURM_ARRAY_TASK_COUNT; with TESSALY_SHARDS set, the task ID is I and "
        "TESSALY_SHARDS is N, so that 'sbatch --array=3' runs shard 3 again).",
        "I/N|auto");
    // LIST takes the place of --files-from further down, which is why the two are refused
    // together.
    const QCommandLineOption check(
        "check",
        "Convert nothing: list on standard output every document of LIST (read as --files-from "
        "reads it) and of the DOCUMENTs that has no complete pictures in DIR for this --format, "
        "--size (or --dpi, --width, --height), --quality and --pages, as --skip-existing would "
        "find them, with the reason on "
        "standard error. Exit status 0 when none is missing, 1 when some are: the last step of "
        "a sharded run, which proves that the shards together left nothing out.",
        "LIST");
    const QCommandLineOption pages(
        "pages",
        "Convert only these pages, e.g. 1, 1-3,7 or 5- (pages a document does not have "
        "are left out).",
        "RANGE");
    const QCommandLineOption quality("quality",
                                     "JPEG and WebP quality, 0 to 100 (the encoders' default, "
                                     "75).",
                                     "Q");
    const QCommandLineOption quiet({"q", "quiet"},
                                   "Tell only what went wrong: failed documents and errors.");
    const QCommandLineOption verbose({"v", "verbose"}, "Also tell every page as it is written.");
    const QCommandLineOption timeout(
        "timeout",
        QStringLiteral("The time one document may take, from its opening to its last page, in "
                       "seconds, 1 to %1 (180); a document that takes longer fails as timed out.")
            .arg(kLongestTimeout),
        "SECONDS", "180");
    const QCommandLineOption markup(
        "markup",
        "What the pictures show beside the text: none (the pages as the document's own view "
        "shows them) or changes (its tracked changes, marked as LibreOffice marks them, in red "
        "whoever made them) (none).",
        "none|changes", "none");
    // Just the file's name is taken here; its contents are read further down, once the values
    // before it have passed.
    const QCommandLineOption passwordFile(
        "password-file",
        "Passwords for password-protected documents, one per line of FILE, tried in turn on "
        "each document that wants one (TESSALY_PASSWORD_FILE gives FILE the same way). A "
        "password is never taken as an argument, which others on the machine can read; no "
        "password is ever written to the console, a report or a record, which say only that a "
        "document opened with one.",
        "FILE");
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    const QCommandLineOption version("version", "Show the versions of Tessaly and LibreOffice.");
    // An option built above but missing from this list is unknown to the parser, and a command
    // line that uses it is refused.
    parser.addOptions({format,       color,     lossless,     size,          dpi,          width,
                       height,       layout,    gap,          maxHeight,     output,       jobs,
                       serverMemory, recursive, filesFrom,    nullSeparated, skipExisting, report,
                       shard,        check,     pages,        quality,       quiet,        verbose,
                       timeout,      markup,    passwordFile, help,          version});
    // This serves the help text alone. Qt does not insist that a document is given, so the end of
    // this function checks that itself.
    parser.addPositionalArgument(
        "DOCUMENT",
        "Word documents to convert (folders with --recursive). They are converted in "
        "the order of their paths, each once.",
        "DOCUMENT...");

    // parse() reports a mistake by returning false, where process() would print it and end the
    // program itself. An unknown option or a missing value is therefore told before --help is
    // looked at.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // Answered before the values are judged, so --help works beside a wrong --format or a missing
    // output folder. When --version is given too, help wins.
    if (parser.isSet(help))
        return {CommandLineAction::ShowHelp,
                {},
                parser.helpText() + QLatin1Char('\n') + exitStatusHelp()};
    if (parser.isSet(version))
        return {CommandLineAction::ShowVersion, {}, ProgramVersions::current().text()};

    ConvertOptions options;
    // Letter case is ignored, so JPG is stored as jpg, while the error message shows the text as
    // it was typed. The format has to be settled first, since --lossless and the pixel limits
    // below depend on it.
    options.imageFormat = parser.value(format).toLower();
    if (!QStringList{"jpg", "png", "bmp", "webp", "tiff"}.contains(options.imageFormat))
        return usageError(QStringLiteral("Unknown format '%1': use jpg, png, bmp, webp or tiff.")
                              .arg(parser.value(format)));
    // The position in this list is cast straight to PictureColour, so the names must stay in the
    // order of its enumerators: color is 0, gray 1 and mono 2. An unknown name gives -1, which
    // must be refused before the cast.
    const QStringList colourNames{"color", "gray", "mono"};
    const qsizetype colourChoice = colourNames.indexOf(parser.value(color).toLower());
    if (colourChoice < 0)
        return usageError(QStringLiteral("Unknown colours '%1': use color, gray or mono.")
                              .arg(printablePath(parser.value(color))));
    options.encoding.colour = static_cast<PictureColour>(colourChoice);
    // Refused instead of ignored, so that nobody asks for lossless jpg and gets lossy pictures
    // without a word.
    if (parser.isSet(lossless) && options.imageFormat != QLatin1String("webp"))
        return usageError(QStringLiteral("--lossless is for --format webp."));
    options.encoding.lossless = parser.isSet(lossless);

    const QString sizeName = parser.value(size).toLower();
    const QStringList sizeNames{"large", "medium", "small"};
    if (!sizeNames.contains(sizeName))
        return usageError(QStringLiteral("Unknown size '%1': use large, medium or small.")
                              .arg(parser.value(size)));
    // Sizes are numbered from 1 in the order of the list: large is 1, medium 2 and small 3.
    // Reordering the names would change what the stored number means.
    options.imageSize = static_cast<std::int32_t>(sizeNames.indexOf(sizeName) + 1);

    // isSet() is false for a default, so the built-in medium is not counted: --dpi 300 alone gives
    // 1 and passes, while --size large --dpi 300 gives 2 and is refused. The grid layout below
    // uses the same count to learn whether a size was asked for.
    const int scalesGiven = int(parser.isSet(dpi)) + int(parser.isSet(width)) +
                            int(parser.isSet(height)) + int(parser.isSet(size));
    if (scalesGiven > 1)
        return usageError(QStringLiteral("Give only one of --size, --dpi, --width and --height."));
    // Stores the number through `value` even when it returns false, so `value` may be used only
    // after a true result. toInt() refuses an empty text, 2.5, 12px and numbers too large for an
    // int, leaving 0, and 0 alone cannot tell a failure from a typed 0; hence the separate flag.
    const auto wholeNumberIn = [&](const QCommandLineOption& option, int least, int most,
                                   int& value) {
        bool isNumber = false;
        value = parser.value(option).toInt(&isNumber);
        return isNumber && value >= least && value <= most;
    };
    // The limit follows the chosen format: going by the help text, --width 20000 is accepted for
    // jpg, whose limit is 65535, but refused for webp, whose limit is 16383.
    const int mostSide = mostPictureSide(options.imageFormat);
    int value = 0;
    if (parser.isSet(dpi)) {
        if (!wholeNumberIn(dpi, kFewestDotsPerInch, kMostDotsPerInch, value))
            return usageError(QStringLiteral("--dpi takes a whole number from %1 to %2, not '%3'.")
                                  .arg(kFewestDotsPerInch)
                                  .arg(kMostDotsPerInch)
                                  .arg(printablePath(parser.value(dpi))));
        options.scale = PictureScale::dotsPerInch(value);
    }
    // Pairs each option with the function that makes its scale, so both share one check and one
    // message. The count above has ensured that at most one of them is set, so the second round
    // cannot overwrite the scale of the first.
    for (const auto& [option, make] :
         {std::pair{&width, &PictureScale::width}, std::pair{&height, &PictureScale::height}}) {
        if (!parser.isSet(*option))
            continue;
        if (!wholeNumberIn(*option, 1, mostSide, value))
            return usageError(QStringLiteral("--%1 takes a whole number of pixels from 1 to %2 "
                                             "for %3, not '%4'.")
                                  .arg(option->names().constFirst())
                                  .arg(mostSide)
                                  .arg(options.imageFormat)
                                  .arg(printablePath(parser.value(*option))));
        options.scale = make(value);
    }

    const QString layoutName = parser.value(layout).toLower();
    // The second group holds the digits alone. For grid=6 it is 6; for plain grid it captures
    // nothing and the default number of columns stays; grid= does not match at all and ends as an
    // unknown layout.
    static const QRegularExpression gridWithColumns(QStringLiteral("^grid(=([0-9]+))?$"));
    if (const QRegularExpressionMatch grid = gridWithColumns.match(layoutName); grid.hasMatch()) {
        options.layout.kind = PageLayout::Kind::Grid;
        if (grid.hasCaptured(2)) {
            // No separate flag is needed: the pattern lets digits alone through, and a number too
            // large for an int comes back as 0, which the lower bound refuses together with a
            // typed 0.
            options.layout.columns = grid.captured(2).toInt();
            if (options.layout.columns < 1 || options.layout.columns > kMostColumns)
                return usageError(QStringLiteral("--layout grid takes 1 to %1 columns, not '%2'.")
                                      .arg(kMostColumns)
                                      .arg(grid.captured(2)));
        }
        // A sheet is for glancing over a document: unless a size is asked for, its pages are
        // thumbnails, not the fixed canvas four times across.
        if (scalesGiven == 0)
            options.scale = PictureScale::width(kThumbnailWidth);
    } else if (layoutName == QLatin1String("long")) {
        options.layout.kind = PageLayout::Kind::Long;
    } else if (layoutName != QLatin1String("pages")) {
        // The name pages passes every test without setting anything, so it relies on the layout
        // that ConvertOptions starts with.
        return usageError(
            QStringLiteral("Unknown layout '%1': use pages, long, grid or grid=COLUMNS.")
                .arg(printablePath(parser.value(layout))));
    }
    // Has to follow the parsing of the layout, as isPages() looks at its result. The options are
    // refused even when their values would be valid, since separate pages have no gap and nothing
    // to split.
    if ((parser.isSet(gap) || parser.isSet(maxHeight)) && options.layout.isPages())
        return usageError(QStringLiteral("--gap and --max-height are for --layout long and "
                                         "--layout grid."));
    if (parser.isSet(gap)) {
        // 0 is allowed here, unlike for the other pixel counts, and leaves no grey between the
        // pages.
        if (!wholeNumberIn(gap, 0, kMostGap, value))
            return usageError(QStringLiteral("--gap takes a whole number of pixels from 0 to "
                                             "%1, not '%2'.")
                                  .arg(kMostGap)
                                  .arg(printablePath(parser.value(gap))));
        options.layout.gap = value;
    }
    if (parser.isSet(maxHeight)) {
        // Bounded by the format's largest side as well, so a height that the format could not hold
        // is refused now and not in the middle of a batch.
        if (!wholeNumberIn(maxHeight, 1, mostSide, value))
            return usageError(QStringLiteral("--max-height takes a whole number of pixels from 1 "
                                             "to %1 for %2, not '%3'.")
                                  .arg(mostSide)
                                  .arg(options.imageFormat)
                                  .arg(printablePath(parser.value(maxHeight))));
        options.layout.maxHeight = value;
    }

    if (parser.isSet(serverMemory)) {
        bool isNumber = false;
        const int mebibytes = parser.value(serverMemory).toInt(&isNumber);
        if (!isNumber || mebibytes < kLeastServerMemoryMiB || mebibytes > kMostServerMemoryMiB)
            return usageError(QStringLiteral("--server-memory takes a whole number of MiB from %1 "
                                             "to %2, not '%3'.")
                                  .arg(kLeastServerMemoryMiB)
                                  .arg(kMostServerMemoryMiB)
                                  .arg(printablePath(parser.value(serverMemory))));
        // Widened to 64 bits before the shift: 2048 MiB is 2,147,483,648 bytes, one more than a
        // 32-bit int holds.
        options.serverMemoryBytes = static_cast<std::uint64_t>(mebibytes) << 20;
    }
    // Without the option, `options.jobs` keeps the value that ConvertOptions starts with, which
    // leaves the choice to the code that uses it.
    if (parser.isSet(jobs)) {
        bool isNumber = false;
        options.jobs = parser.value(jobs).toInt(&isNumber);
        if (!isNumber || options.jobs < 1 || options.jobs > kMostJobs)
            return usageError(QStringLiteral("--jobs takes a whole number from 1 to %1, not '%2'.")
                                  .arg(kMostJobs)
                                  .arg(printablePath(parser.value(jobs))));
    }

    // An absolute path is kept and a relative one is joined to `workingDir`; cleanPath() then
    // removes dots and doubled slashes. With /data as the working folder, "." becomes /data and
    // "pics/" becomes /data/pics.
    const QDir base(workingDir);
    const QString outputFolder = QDir::cleanPath(base.absoluteFilePath(parser.value(output)));
    // The folder is not created, so a mistyped path ends here and does not collect pictures in an
    // unexpected place. The resolved path is tested, but the message shows what was typed.
    if (!isFolder(outputFolder))
        return usageError(QStringLiteral("The output folder '%1' does not exist.")
                              .arg(printablePath(parser.value(output))));
    options.outputDir = outputFolder;

    // Accepted for formats without a quality too; it is stored all the same and becomes part of
    // the description that a completion check compares.
    if (parser.isSet(quality)) {
        bool isNumber = false;
        options.quality = parser.value(quality).toInt(&isNumber);
        if (!isNumber || options.quality < 0 || options.quality > 100)
            return usageError(QStringLiteral("--quality takes a whole number from 0 to 100, not "
                                             "'%1'.")
                                  .arg(printablePath(parser.value(quality))));
    }
    {
        // Read without an isSet() test, as the default of 180 passes through the same check. The
        // number is parsed as 64 bits and narrowed only after the range test, when it is at most
        // 86400.
        bool isNumber = false;
        const qint64 seconds = parser.value(timeout).toLongLong(&isNumber);
        if (!isNumber || seconds < 1 || seconds > kLongestTimeout)
            return usageError(QStringLiteral("--timeout takes a whole number of seconds from 1 to "
                                             "%1, not '%2'.")
                                  .arg(kLongestTimeout)
                                  .arg(printablePath(parser.value(timeout))));
        options.timeoutSeconds = static_cast<int>(seconds);
    }
    if (parser.isSet(pages)) {
        // A text that cannot be parsed leaves `options.pages` empty, which elsewhere means that no
        // pages were singled out. The test below must therefore return, or a mistyped range would
        // be taken as no range.
        options.pages = PageRanges::parse(parser.value(pages));
        if (!options.pages)
            return usageError(QStringLiteral("--pages takes pages and ranges such as 1, 1-3,7 or "
                                             "5-, not '%1'.")
                                  .arg(printablePath(parser.value(pages))));
    }
    if (parser.isSet(shard)) {
        // The environment is handed on because 'auto' takes the shard's number and count from
        // variables set by the job scheduler. The error may quote such a value, so it is escaped
        // before it is shown.
        const Result<ShardSpec> asked = ShardSpec::parse(parser.value(shard), environment);
        if (!asked)
            return usageError(printablePath(asked.error().english()));
        options.shard = *asked;
    }
    const std::optional<Markup> markupAsked = markupNamed(parser.value(markup));
    if (!markupAsked)
        return usageError(QStringLiteral("Unknown markup '%1': use none or changes.")
                              .arg(printablePath(parser.value(markup))));
    options.markup = *markupAsked;
    // The option wins over the variable, even when it is given an empty value: that switches the
    // variable off, and no passwords are read.
    const QString passwordsFrom = parser.isSet(passwordFile) ? parser.value(passwordFile)
                                                             : environment("TESSALY_PASSWORD_FILE");
    if (!passwordsFrom.isEmpty()) {
        // Read now, so an unreadable file ends the run as a usage error before any document is
        // opened. A relative path is resolved against `workingDir`, whether it came from the
        // option or from the variable.
        const Result<QStringList> passwords =
            readPasswordFile(base.absoluteFilePath(passwordsFrom));
        if (!passwords)
            return usageError(
                QStringLiteral("The password file '%1' cannot be read: %2.")
                    .arg(printablePath(passwordsFrom), passwords.error().whyInEnglish()));
        options.passwords = *passwords;
    }
    options.skipExisting = parser.isSet(skipExisting);
    // Empty when the option is absent, so an empty text has to be understood as no report.
    options.report = parser.value(report);

    // Checked before the choice below, which would otherwise let --quiet win without telling the
    // user.
    if (parser.isSet(quiet) && parser.isSet(verbose))
        return usageError(QStringLiteral("--quiet and --verbose cannot both be given."));
    options.verbosity = parser.isSet(quiet)     ? Verbosity::Quiet
                        : parser.isSet(verbose) ? Verbosity::Verbose
                                                : Verbosity::Normal;

    options.sources.arguments = parser.positionalArguments();
    // Qt takes a lone dash for a positional argument, so it arrives here among the documents. It
    // is refused with a hint, since many programs read standard input for it.
    if (options.sources.arguments.contains(QStringLiteral("-")))
        return usageError(QStringLiteral("'-' is not a document: to read the list of documents "
                                         "from standard input, use --files-from -."));
    options.sources.filesFrom = parser.value(filesFrom);
    // LIST is put in the place of --files-from, so a check gathers its documents by the same path
    // as a conversion and, given the same list and options, numbers them alike for --shard.
    if (parser.isSet(check)) {
        if (parser.isSet(filesFrom))
            return usageError(QStringLiteral("--check reads its list itself: leave out "
                                             "--files-from."));
        options.sources.filesFrom = parser.value(check);
    }
    options.sources.nullSeparated = parser.isSet(nullSeparated);
    options.sources.recursive = parser.isSet(recursive);
    options.sources.workingDir = workingDir;
    // Looks at what was named, not at what will be found: an empty folder or an empty list file
    // passes here. An empty value for --files-from or --check counts as not given.
    if (options.sources.arguments.isEmpty() && options.sources.filesFrom.isEmpty())
        return usageError(QStringLiteral("No documents given."));
    // Checking and converting get the same fully filled options, so a check can be run with the
    // very arguments of the conversion, with --check in place of --files-from.
    return {
        parser.isSet(check) ? CommandLineAction::Check : CommandLineAction::Convert, options, {}};
}
