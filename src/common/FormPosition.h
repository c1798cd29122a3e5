#pragma once

#include "ProgramValues.h"

#include <QSize>

class QWidget;

// The main window's place between runs, kept in section "Form" of the settings file in twips
// (1/1440 inch).

// Stores the window's position and size, unless it is minimized (a maximized window stores the maximized
// geometry).
void SaveFormPosition(ProgramValues &program, QWidget *window);

// Moves the window to the stored place in one step. A stored place that is incomplete, not numeric or
// empty in size is ignored: the window keeps its designed place. Either way the window then opens inside a
// screen (fitOnScreen): a stored place off every screen (a monitor since removed) is brought back onto the
// main screen, with its size.
void RestoreFormPosition(ProgramValues &program, QWidget *window);

// Keeps a window inside the available area of its screen (the one holding its centre, else the main
// screen): a window larger than that area is made smaller to fit, frame included, and one reaching past an
// edge is moved in.
void fitOnScreen(QWidget *window);

// The room a window about to appear has on the screen it will open on (its parent's, else the main screen):
// the screen's available area less the window's frame.
QSize roomOnScreen(const QWidget *window);

// Gives a window, before it appears, the size wanted, made smaller where the available area of the screen
// it will open on (its parent's, else the main screen) cannot hold it with its frame. The place is left to
// the window system (a dialog opens centred on its parent).
void sizeWithinScreen(QWidget *window, QSize wanted);

// Twips per pixel of the window's screen (15 at 96 dots per inch).
double twipsPerPixel(const QWidget *window);
