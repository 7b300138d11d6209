#pragma once

#include <QString>

// Where the engine's messages to the user go: a modal box owned by the main window, or standard
// error for the command line. A call returns once the user has seen the message.
class IConversionNotifier {
public:
    virtual ~IConversionNotifier() = default;
    virtual void showMessage(const QString& text) = 0;
};
