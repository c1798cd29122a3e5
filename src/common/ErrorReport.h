#pragma once

#include "AppError.h"
#include "ProgramValues.h"

#include <QString>

// The one way an unexpected failure reaches the user: a message box titled "Error" and an entry in
// DataPath + "errorlog.txt". context completes "An error occurred while "; detail (usually empty) is shown
// in the message only. Call it in the catch block of the failing operation, which then ends.
void ShowError(ProgramValues &program, const QString &context, const AppError &error,
               const QString &detail = QString());

// ShowError with the context and detail the failure carries.
void ShowError(ProgramValues &program, const ContextError &error);

// Appends one entry to the error log (only ShowError calls it).
void WriteErrorLog(const ProgramValues &program, const QString &errorText);

// Appends text and a line end to DataPath + "setuplog.txt".
void WriteSetupLog(const ProgramValues &program, const QString &text);

// "ErrorCode = " + the number (one blank before a number that is not negative) + " (description)".
QString errorCodeLine(const AppError &error);
