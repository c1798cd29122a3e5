#pragma once

struct FeatureContext;

// "&Export Data..." (Ctrl+E): refuses when no record is selected; otherwise the export dialog, after which
// the record that was current is shown again.
void mnuExport_Click(FeatureContext &context);

// "&Import Data..." (Ctrl+I): the import dialog, after which the record list is built anew.
void mnuImport_Click(FeatureContext &context);
