#pragma once

#include "FailureReason.h"

#include <QString>

// Where the engine's messages to the user go: a modal box owned by the main window, or standard
// error for the command line. A call returns once the user has seen the message. `cause`, when
// given, says what the message is about (the picture and the system's error), in the words
// each side shows: Chinese in the window, English on the command line.
class IConversionNotifier {
public:
    virtual ~IConversionNotifier() = default;
    virtual void showMessage(const QString& text, const FailureReason& cause = {}) = 0;
};
