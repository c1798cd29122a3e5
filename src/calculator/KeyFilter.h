#pragma once

#include <QString>

// What a key press in one of the calculator's fields does. key is a Qt::Key value and text the character
// it types (QKeyEvent::key() and text()).
struct KeyDecision
{
    bool accept = true; // the key reaches the field; false: it is swallowed
    QString focusTo; // not empty: the control (by name) that gets the focus
};

// The number fields' filter: digits, "." and Backspace reach the field; keys that type nothing (arrows,
// Delete, Home, Escape, Tab, ...) are left to the field and the window; every other character is swallowed.
bool numberKeyPasses(int key, const QString &text);

// A key press in a field of the main window's calculator area. txtPrice, txtDown, txtAPR, txtLength, txtPmt,
// txtBalloon and txtTax filter their keys; txtName takes every key. In all of them Enter is swallowed and
// moves the focus along the chain txtName, txtPrice, txtDown, txtAPR, txtLength, txtPmt, txtBalloon,
// cmdAdditional (and txtTax to txtIns). Any other field takes every key.
KeyDecision calculatorKeyPress(const QString &field, int key, const QString &text);

// A key press in an amount box of the additional inputs: the number filter, and Enter moves along txtTax,
// txtIns, txtPMI, txtPoints, txtClosing, cmdSave (the OK button, which it does not press).
KeyDecision additionalKeyPress(const QString &field, int key, const QString &text);
