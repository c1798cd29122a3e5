/*
 * Holds the context phrases passed to ShowError and ContextError, plus helpers that put the
 * amortization step into the phrase. Every phrase begins in lower case and ends without a period,
 * because ShowError puts it after "An error occurred while " and adds the period itself. The
 * constants are inline, so all files that include this one share a single object for each phrase.
 */
#pragma once

#include <QString>

// The phrases that complete "An error occurred while " in the error report: the one place every part of
// the program takes them from.
namespace Context {
// Inline variables (C++17) give one definition for the whole program instead of a copy in each
// including file.
inline const QString Loading = QStringLiteral("loading");
inline const QString ResizingTheForm = QStringLiteral("resizing the form");
inline const QString ListingAllRecords = QStringLiteral("listing all records");
inline const QString AddingANewRecord = QStringLiteral("adding a new record");
inline const QString CancellingTheChanges = QStringLiteral("cancelling the changes");
inline const QString SavingARecord = QStringLiteral("saving a record");
inline const QString DeletingRecords = QStringLiteral("deleting records");
inline const QString LoadingDataSource1 = QStringLiteral("loading data source 1");
inline const QString LoadingDataSourcePrefs = QStringLiteral("loading data source prefs");
inline const QString CopyingARecordToTheClipboard = QStringLiteral("copying a record to the clipboard");
inline const QString Printing = QStringLiteral("printing");
inline const QString PrintingAListReport = QStringLiteral("printing a list report");
inline const QString LoadingTheSelectColumnsDialog = QStringLiteral("loading the Select Columns Dialog");
inline const QString BuildingThePrintDocument = QStringLiteral("building the print document");
inline const QString ExportingRecords = QStringLiteral("exporting records");
inline const QString LoadingTheExportDialog = QStringLiteral("loading the Export Dialog");
inline const QString ExportingData = QStringLiteral("exporting data");
inline const QString ImportingRecords = QStringLiteral("importing records");
inline const QString LoadingTheImportDialog = QStringLiteral("loading the Import Dialog");
inline const QString ImportingData = QStringLiteral("importing data");
inline const QString AddingDuringImport = QStringLiteral("adding during import");
inline const QString ChoosingFields = QStringLiteral("choosing fields");
inline const QString OrderingFields = QStringLiteral("ordering fields");
inline const QString LoadingExportAmortizationDialog = QStringLiteral("loading export amortization dialog");
inline const QString LoadingTheExportAmortizationDialog
    = QStringLiteral("loading the Export Amortization Dialog");
inline const QString ExportingAmortizationData = QStringLiteral("exporting amortization data");
// Unlike the others this one is not a verb phrase, so the report reads "An error occurred while in
// config_registry."
inline const QString InConfigRegistry = QStringLiteral("in config_registry");
inline const QString SettingUpTheInstallType = QStringLiteral("setting up the install type");
inline const QString BackingUpTheDatabases = QStringLiteral("backing up the databases");
inline const QString RestoringData = QStringLiteral("restoring data");
inline const QString LoadingThePreferencesDialog = QStringLiteral("loading the preferences dialog");
inline const QString OpeningWebPage = QStringLiteral("opening web page");

// The amortization phrases carry the step the build had reached.
inline QString buildingAmortizationTable(int errStatus)
{
    return QStringLiteral("building amortization table (err_status = %1)").arg(errStatus);
}
// The build's steps run from "9.0" to "9.5"; the first one also names the start date ("9.0 (03/15/2011)").
inline QString buildingAmortizationTable(const QString &errStatus)
{
    // arg inserts the text unchanged, so "9.3" gives "building amortization table (err_status =
    // 9.3)".
    return QStringLiteral("building amortization table (err_status = %1)").arg(errStatus);
}
inline QString loadingAmortizationTable(int errStatus)
{
    // The loading phrase takes the step only as a number; 2 gives "loading amortization table
    // (err_status = 2)".
    return QStringLiteral("loading amortization table (err_status = %1)").arg(errStatus);
}
} // namespace Context
