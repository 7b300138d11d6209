#pragma once

#include "engine/automation/Dispatch.h"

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
    // Called, from the thread that ends them, when every server is ended (EndAllServers), as
    // stopping a batch does.
    std::function<void()> onEndAllServers;

    QStringList callNames() const; // "Object.dispid" in order
};

// Registers "Word.Application" to create fake applications sharing `state`.
void registerFakeWord(const std::shared_ptr<FakeWordState>& state);
void unregisterFakeWord();
