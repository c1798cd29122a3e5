#pragma once

#include "ProgramValues.h"

class QWidget;

// The main window's place between runs, kept in section "Form" of the settings file in twips
// (1/1440 inch).

// Stores the window's position and size, unless it is minimized (a maximized window stores the maximized
// geometry).
void SaveFormPosition(ProgramValues &program, QWidget *window);

// Moves the window to the stored place in one step. A stored place that is incomplete, not numeric, empty
// in size or off every screen is ignored: the window keeps its designed place.
void RestoreFormPosition(ProgramValues &program, QWidget *window);

// Twips per pixel of the window's screen (15 at 96 dots per inch).
double twipsPerPixel(const QWidget *window);
