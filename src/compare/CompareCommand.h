#pragma once

#include <QStringList>

struct FeatureContext;

// The fewest and the most scenarios compared at once.
constexpr int CompareMinimum = 2;
constexpr int CompareMaximum = 6;

// Edit > "Compare Scenarios...": opens the comparison of the saved records with these keys (the list's
// selection, in list order) modally over the main window. Fewer than two or more than six keys are refused
// with a message that says how to select them. An edit pending in the editor stays as it is (the caller
// keeps it); when it belongs to a compared record, the window says that its column shows the saved record.
void mnuCompare_Click(FeatureContext &context, const QStringList &keys);
