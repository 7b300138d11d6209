/*
 * Masks out the keypad flag before requiring that no modifier is held.
 */
#include "ui/EnterKey.h"

#include <QKeyEvent>

bool isPlainEnter(const QKeyEvent& event) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    return enter && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
