#pragma once

class MainCommands;
struct ProgramValues;

// The Windows Mobile transfer tools shipped in the program folder, run on demand from the File menu.

// "&Retrieve Data from Handheld": after the person's OK, the tool copies the handheld's data over the data
// files in DataPath; then RetrieveDone is set, the person is told to restart, and the program ends without
// saving its tables (which still hold the old data). A tool that cannot be started or that crashes is
// reported with its path and the reason, and the program goes on as if nothing had been asked.
void RetrieveFromHandheld(ProgramValues &program, MainCommands &main);

// "&Transfer PC Data to Handheld": after the person's OK, Save All, every "*.cdi" file left in DataPath by
// an earlier transfer is deleted, and the tool copies the data files to the handheld. Nothing is sent when
// Save All could not save.
void TransferToHandheld(ProgramValues &program, MainCommands &main);
