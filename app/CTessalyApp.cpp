#include "app/CTessalyApp.h"

#include "app/SingleInstance.h"
#include "common/ProductInfo.h"
#include "office/client/OfficeServer.h"
#include "office/client/ServerKeeper.h"
#include "ui/CTessalyDlg.h"
#include "ui/DialogFont.h"
#include "ui/DialogPrompter.h"
#include "ui/QtChineseTranslation.h"
#include "ui/WindowChoices.h"

#include <QFileInfo>
#include <QSettings>

CTessalyApp::CTessalyApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Message boxes are captioned with the program file's name without its extension, whatever
    // the file has been renamed to.
    if (argc > 0)
        setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());

    // The window speaks Chinese whatever the desktop's language, so the buttons of message
    // boxes and the file dialogs must too. Without the translation they stay in English.
    QtChineseTranslation::install(*this);
    // What Qt draws for the window (message boxes, file dialogs) shows Chinese in the window's
    // own face; otherwise each character comes from whichever fallback face has it, and a line
    // of text mixes several.
    QFont boxFont = font();
    boxFont.setFamilies(dialogFont().families());
    setFont(boxFont);
}

bool CTessalyApp::InitInstance() {
    SingleInstance instance(SingleInstance::serverPathFor(productInstanceName()));
    if (!instance.claim())
        return false;
    // The batch worker creates "Word.Application" through automation; the office server
    // answers to that name. Like the worker, it runs only when the desktop does not need the
    // processor.
    office::OfficeServerOptions options;
    options.lowestPriority = true;
    office::ServerKeeper servers(options);
    office::registerOfficeServer(servers);

    DialogPrompter screen;
    CTessalyDlg dialog(servers, screen);
    // The output folder, format, size and the folder documents were last added from come back
    // as they were left.
    QSettings remembered(QSettings::NativeFormat, QSettings::UserScope, productInstanceName(),
                         QStringLiteral("window"));
    dialog.restoreChoices(loadWindowChoices(remembered));
    connect(&instance, &SingleInstance::activationRequested, &dialog,
            [&dialog] { bringForward(&dialog); });
    dialog.exec();
    saveWindowChoices(remembered, dialog.choices());
    return false;
}

void CTessalyApp::bringForward(QWidget* window) {
    window->show();
    if (window->windowState() & Qt::WindowMinimized)
        return;
    window->raise();
    window->activateWindow();
}
