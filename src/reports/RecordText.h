#pragma once

#include <QString>

class Recordset;
struct FeatureContext;

// One loan scenario as plain text for a letter or an e-mail: the name, then one line per term, each value
// exactly as stored (units in their parentheses), lines ending with CR LF; the note last, only when there is
// one. Reads the current record of loans (the loan table) and moves nothing; without a current record the
// table's failure goes to the caller.
QString RecordText(const Recordset &loans);

// "Copy &Record to Clipboard": the record the editor shows, as RecordText, replaces the clipboard's text,
// and the person is told with the name the editor shows. A failure (the editor shows a record that is not
// in the table yet, a clipboard that fails) is reported with "copying a record to the clipboard".
void mnuCopy_Click(FeatureContext &context);
