#pragma once

// What the maintenance commands (handheld transfer, backup and restore) need of the main window besides the
// program-wide values: its Save All, its normal closing and the end of the program without it.
class MainCommands
{
public:
    virtual ~MainCommands() = default;
    // "&Save All": saves the editor's record and writes both data files. False when something was not
    // saved; the person has been told why.
    virtual bool saveAll() = 0;
    // Closes the main window through its normal closing (which does not save after a restore or a retrieve).
    virtual void closeMain() = 0;
    // Ends the program at once, without the closing's questions and without saving the tables.
    virtual void endWithoutSaving() = 0;
};
