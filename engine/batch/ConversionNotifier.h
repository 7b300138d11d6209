#pragma once

#include "common/FailureReason.h"

#include <QString>

#include <optional>

// Where the engine's messages to the user go: a modal box owned by the main window, or standard
// error for the command line. A call returns once the user has seen the message. `cause`, when
// given, says what the message is about (the picture and the system's error), in the words
// each side shows: Chinese in the window, English on the command line.
class IConversionNotifier {
public:
    virtual ~IConversionNotifier() = default;
    virtual void showMessage(const QString& text, const FailureReason& cause = {}) = 0;

    // What the user answers when a document wants a password that no password given opens.
    struct PasswordAnswer {
        QString password;
        bool forAllDocuments = false; // tried on every later document that wants one
    };
    // Asks for the password of `documentPath` and returns once answered; nothing when the user
    // skips the document, or when nobody is there to ask (the default).
    virtual std::optional<PasswordAnswer> askPassword(const QString& documentPath) {
        (void)documentPath;
        return std::nullopt;
    }
};
