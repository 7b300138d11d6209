#pragma once

#include "engine/automation/HResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The program's walk through a document, call for call as the engine makes it: Application,
// Documents.Open, the orientation, the window's pages, each page's bits, Close and Quit.
struct ConvertedDocument {
    bool opened = false;
    int orientation = -1;
    int count = -1;
    QList<QByteArray> pages;
    // The first failed call, if any, and whether Close and Quit went through.
    automation::HRESULT failure = automation::S_OK;
    QString failureText;
    // The failed call's exception information: the server's code and the detail.
    automation::HRESULT scode = automation::S_OK;
    int detail = 0;
    bool closedAndQuit = false;
};

// `beforePage` runs before each page is fetched, with the page number: lets a test interfere.
// `password`, when given, goes with Documents.Open as its PasswordDocument.
ConvertedDocument convertThroughWord(const QString& path,
                                     const std::function<void(int)>& beforePage = {},
                                     const QString& password = {});
