#pragma once

class QKeyEvent;

// Enter or Return, from the main keyboard or the keypad, with no other modifier held: the key
// that presses a dialog's default button.
bool isPlainEnter(const QKeyEvent& event);
