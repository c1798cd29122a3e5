#pragma once

class QLineEdit;

// Limits what the person types into box to length characters. Unlike QLineEdit's own maximum length, which
// cuts every text put into the box, a longer text that the program writes (a stored value) is shown whole
// and stays whole unless the person edits it; typing never makes such a text longer, and once it is
// shortened the limit holds again. Replaces the box's validator.
void limitTyping(QLineEdit *box, int length);
