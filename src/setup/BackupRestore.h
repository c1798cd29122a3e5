#pragma once

class MainCommands;
struct ProgramValues;

// "&Backup Records...": Save All, then the person confirms or chooses the backup folder (BackupPath, kept in
// the settings file); the backup there becomes the ".bak" generation and the data files are copied in.
// Each copy replaces its file only when complete. Nothing is copied when Save All could not save.
void mnuBackup_Click(ProgramValues &program, MainCommands &main);

// "&Restore Records...": after two questions, copies the backup's data files over those in DataPath and
// closes the main window, which does not save (RestoreDone). On a Palm installation it also writes the
// merge files for the next HotSync. Both backup files are read first: one that is not a readable data file
// is refused with a message naming it and why, before anything is overwritten.
void mnuRestore_Click(ProgramValues &program, MainCommands &main);
