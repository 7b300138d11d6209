// How much tessaly-office adds to LibreOffice's own work, and how long a page takes.
//
//   bench_office [--office-path DIR] [repetitions] [documents...]
//     (default: the system's LibreOffice, 3, the .doc and .docx files in $TESSALY_SAMPLES)
//
// For each document, the median over the repetitions of
//   - total: Application, Open, the page loop and Close + Quit through the automation client,
//     on a warm server;
//   - office: LibreOffice alone loading the document and exporting it as PDF, in this process;
//   - overhead: total - office, what the server, its channel and the page slicing cost;
//   - per page: from Open to the last page's bits, divided by the page count.

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>

#include "engine/automation/ComApartment.h"
#include "engine/automation/DispatchCall.h"
#include "engine/automation/ProgIdRegistry.h"
#include "office/client/OfficeServer.h"
#include "office/client/ServerKeeper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace automation;

namespace {

// The figures of one run. ok turns true only once Quit has returned, so a run that threw part-way
// may hold partial numbers, and main leaves it out of the medians.
struct Timing {
    double totalMs = 0;
    double openToLastPageMs = 0;
    int pages = 0;
    bool ok = false;
};

// Takes a copy, so sorting leaves the caller's order alone. An even count yields the upper of the
// two middle values: 10, 20, 30, 40 gives index 2, which is 30. An empty list, as when no run of a
// document succeeded, gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Drives one conversion the way an automation client does, calling members by number. The total
// runs from before CoInitialize until after CoUninitialize, so it includes creating the
// application and releasing every object.
Timing convertTimed(const QString& path) {
    Timing timing;
    QElapsedTimer total;
    total.start();
    CoInitialize();
    {
        // The block closes before CoUninitialize, so the pointers and variants declared in it are
        // released while the apartment still exists.
        DispatchPtr app;
        if (FAILED(CreateObject(QStringLiteral("Word.Application"), app)))
            return timing;
        try {
            const DispatchPtr documents = getObject(app, 6, DISPATCH_PROPERTYGET);
            Variant name = Variant::fromBstr(path), no = Variant::fromI2(0),
                    yes = Variant::fromI2(1), recent = Variant::fromI2(0);
            // The arguments refer to these variants by address, so they must outlive the call. A
            // fixed array keeps its elements in place while args grows; four named and twelve
            // absent values make 16 arguments.
            Variant absent[12];
            std::vector<Variant> args = {Variant::byRef(&name), Variant::byRef(&no),
                                         Variant::byRef(&yes), Variant::byRef(&recent)};
            for (Variant& value : absent) {
                value = Variant::missing();
                args.push_back(Variant::byRef(&value));
            }
            // Started after the application exists, so the per-page figure leaves out the cost of
            // creating it.
            QElapsedTimer openToLast;
            openToLast.start();
            DispatchPtr document = getObject(documents, 19, DISPATCH_METHOD, args);
            {
                // The value read is dropped; only the time of the round trips counts. The braces
                // release both objects before the page loop starts.
                const DispatchPtr selection = getObject(app, 5, DISPATCH_PROPERTYGET);
                const DispatchPtr setup = getObject(selection, 1101, DISPATCH_PROPERTYGET);
                invokeMember(setup, 107, DISPATCH_PROPERTYGET, VT_I4);
            }
            const DispatchPtr window = getObject(app, 4, DISPATCH_PROPERTYGET);
            const DispatchPtr pane = getObject(window, 1, DISPATCH_PROPERTYGET);
            const DispatchPtr pages = getObject(pane, 19, DISPATCH_PROPERTYGET);
            timing.pages = invokeMember(pages, 2, DISPATCH_PROPERTYGET, VT_I4).i4();
            // Pages count from 1. Each turn moves the selection with count set to n before it asks
            // for page n, and the bits it gets are discarded after the transfer has been timed.
            for (int n = 1; n <= timing.pages; ++n) {
                const DispatchPtr selection = getObject(window, 4, DISPATCH_PROPERTYGET);
                Variant what = Variant::fromI4(1), which = Variant::missing(),
                        count = Variant::fromI4(n), label = Variant::missing();
                getObject(selection, 173, DISPATCH_METHOD,
                          {Variant::byRef(&what), Variant::byRef(&which), Variant::byRef(&count),
                           Variant::byRef(&label)});
                const DispatchPtr page = getObject(pages, 0, DISPATCH_METHOD, {Variant::fromI4(n)});
                invokeMember(page, 8, DISPATCH_PROPERTYGET, VT_VARIANT);
            }
            // Taken before Close and Quit, which therefore count in the total but not in the time
            // per page.
            timing.openToLastPageMs = openToLast.nsecsElapsed() / 1e6;
            Variant a = Variant::missing(), b = Variant::missing(), c = Variant::missing();
            invokeMember(document, 1105, DISPATCH_METHOD, VT_EMPTY,
                         {Variant::byRef(&a), Variant::byRef(&b), Variant::byRef(&c)});
            // Gives up the document before Quit is sent; otherwise this reference would last until
            // the end of the try block.
            document.Release();
            invokeMember(app, 1105, DISPATCH_METHOD, VT_EMPTY,
                         {Variant::byRef(&a), Variant::byRef(&b), Variant::byRef(&c)});
            timing.ok = true;
        } catch (const AutomationError& error) {
            // The error ends this run only: the objects are released, the total is still taken and
            // ok stays false.
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error.description()));
        }
    }
    CoUninitialize();
    timing.totalMs = total.nsecsElapsed() / 1e6;
    return timing;
}

// LibreOffice's own share: load and export the same file, nothing else.
double officeAloneMs(lok::Office& office, const QString& path, const QString& pdf) {
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<lok::Document> document(office.documentLoad(
        QUrl::fromLocalFile(path).toEncoded().constData(), "Batch=true,MacroSecurityLevel=3"));
    if (!document)
        return -1;
    document->saveAs(QUrl::fromLocalFile(pdf).toEncoded().constData(), "pdf", nullptr);
    // Closed before the clock is read, so closing counts here as it does in the automation total.
    document.reset();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    office::OfficeServerOptions options;
    QString officePath = QStringLiteral("/usr/lib/libreoffice/program");
    // Recognised only as the first argument and with a value after it. Without it
    // options.officePath keeps its own default, while the in-process LibreOffice uses the path
    // above.
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--office-path")) {
        arguments.removeFirst();
        officePath = options.officePath = arguments.takeFirst();
    }
    int repetitions = 3;
    // A leading argument is the repetition count only if it reads as a positive number: "5" is
    // taken off the list, while "letter.doc" converts to 0 and stays a document.
    if (!arguments.isEmpty() && arguments.first().toInt() > 0)
        repetitions = arguments.takeFirst().toInt();
    QStringList documents = arguments;
    const QString samples = qEnvironmentVariable("TESSALY_SAMPLES");
    if (documents.isEmpty() && !samples.isEmpty())
        for (const QString& name : QDir(samples).entryList({"*.doc", "*.docx"}, QDir::Files))
            documents << QDir(samples).absoluteFilePath(name);
    if (documents.isEmpty()) {
        std::fprintf(stderr, "no documents: name them or set TESSALY_SAMPLES to a folder\n");
        return 1;
    }

    // Held in an optional so that the servers can be ended part-way through main, before
    // LibreOffice is loaded into this process.
    std::optional<office::ServerKeeper> servers(std::in_place, options);
    // Must come before the first convertTimed, whose CreateObject looks up the name registered
    // here.
    office::registerOfficeServer(*servers);
    QElapsedTimer start;
    start.start();
    convertTimed(documents.first()); // starts the server and warms the caches
    std::printf("server start + first document: %.0f ms\n", start.nsecsElapsed() / 1e6);

    std::vector<std::vector<double>> totals(documents.size()), perPage(documents.size());
    std::vector<int> pageCounts(documents.size());
    // Each round goes through all the documents, so a passing load on the machine is spread over
    // them instead of falling on every repetition of one.
    for (int r = 0; r < repetitions; ++r)
        for (int i = 0; i < documents.size(); ++i) {
            const Timing t = convertTimed(documents[i]);
            if (!t.ok)
                continue;
            totals[i].push_back(t.totalMs);
            // The lower bound of 1 avoids dividing by zero for a document that reports no pages.
            // 1200 ms over 4 pages gives 300 ms.
            perPage[i].push_back(t.openToLastPageMs / std::max(1, t.pages));
            pageCounts[i] = t.pages;
        }
    // Ends the servers, so they do not compete for the machine while LibreOffice is timed alone.
    servers.reset();

    QTemporaryDir scratch;
    // A new profile inside the scratch folder keeps the run away from the user's own LibreOffice
    // settings.
    const QByteArray profile =
        QUrl::fromLocalFile(scratch.filePath(QStringLiteral("profile"))).toEncoded();
    std::unique_ptr<lok::Office> kit(
        lok::lok_cpp_init(officePath.toLocal8Bit().constData(), profile.constData()));
    if (!kit) {
        std::fprintf(stderr, "LibreOfficeKit did not start\n");
        return 1;
    }
    const QString pdf = scratch.filePath(QStringLiteral("out.pdf"));
    // An unrecorded first pass, so that start-up costs do not fall on the first measured document,
    // just as for the server above.
    officeAloneMs(*kit, documents.first(), pdf);

    std::printf("%-40s %5s %9s %9s %9s %9s\n", "document", "pages", "total", "office", "overhead",
                "per page");
    std::vector<double> overheads;
    for (int i = 0; i < documents.size(); ++i) {
        std::vector<double> alone;
        for (int r = 0; r < repetitions; ++r)
            alone.push_back(officeAloneMs(*kit, documents[i], pdf));
        const double total = median(totals[i]);
        const double office = median(alone);
        // The difference of two medians, not the median of paired differences, since the two kinds
        // of run are never paired: 900 ms total and 700 ms office give 200 ms.
        overheads.push_back(total - office);
        std::printf("%-40s %5d %7.0fms %7.0fms %7.0fms %7.0fms\n",
                    qPrintable(QFileInfo(documents[i]).fileName()), pageCounts[i], total, office,
                    total - office, median(perPage[i]));
    }
    std::printf("overhead per document: median %.0f ms, worst %.0f ms\n", median(overheads),
                *std::max_element(overheads.begin(), overheads.end()));
    // _exit does not flush stdio, so without this the table could be lost when the output goes to
    // a pipe or a file.
    std::fflush(stdout);
    // LibreOffice's teardown is slow and says nothing we need; skipping it skips the scratch
    // folder's own cleanup too.
    scratch.remove();
    _exit(0);
}
