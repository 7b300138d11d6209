#pragma once

#include <QFont>
#include <QStringList>

// The font the dialog templates are laid out in: a 9-point face that has the Chinese characters
// of every caption. Both dialogs measure their dialog units with it.
QFont dialogFont();
