#pragma once

#include "engine/automation/Dispatch.h"
#include "engine/automation/ServerPool.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A scripted stand-in for Word's object model: it answers the calls a conversion makes, records
// every call with the shape of its arguments, and fails where the script says.
struct FakeWordCall {
    QString object; // "Application", "Documents", "Document", "Selection", ...
    automation::DISPID dispId;
    std::uint16_t kind;
    QStringList arguments; // first to last, e.g. "byref:I4(1)", "I4(3)", "byref:missing"
};

struct FakeWordScript {
    int pageCount = 1;
    // Page counts of particular documents, by the path Documents.Open was given.
    QMap<QString, int> pageCountFor;
    int orientation = 0;
    // The bits of page N; by default a blank A4 page as a PDF, in the orientation above.
    std::function<automation::Variant(int)> pageBits;
    // Fail the call of this object and DISPID (e.g. "Pages", 0) when `failOnPage` is reached
    // (0: every time).
    QString failObject;
    automation::DISPID failDispId = -1;
    int failOnPage = 0;
    // Documents.Open fails for this path.
    QString failOpenFor;
    // Documents.Open of this path fails as password-protected unless its PasswordDocument is
    // the password given here.
    QMap<QString, QString> passwordFor;
};

struct FakeWordState {
    FakeWordScript script;
    std::vector<FakeWordCall> calls;
    int liveObjects = 0;
    int currentPage = 0;
    QString openedPath;
    // The PasswordDocument of each Documents.Open of a protected document, empty for none.
    QStringList passwordsTried;
    int applicationsCreated = 0;

    QStringList callNames() const; // "Object.dispid" in order
};

// Registers "Word.Application" to create fake applications sharing `state`.
void registerFakeWord(const std::shared_ptr<FakeWordState>& state);
// Leaves "Word.Application" answering as a name nobody registered.
void unregisterFakeWord();

// The fake Word's servers: there are none to keep, but the window still says how many it wants
// and ends them all, as stopping a batch does; `onEndAll` runs then, on the thread that ends them.
class FakeServerPool : public automation::ServerPool {
public:
    void warmUp(int) override {}
    void endAll() override {
        if (onEndAll)
            onEndAll();
    }
    std::function<void()> onEndAll;
};
