/*
 * Runs the Compare Scenarios command. It checks how many scenarios are selected, computes them
 * under a busy pointer and shows them in a modal frmCompare. Any exception thrown while computing
 * or showing is passed to ShowError.
 */
#include "CompareCommand.h"

#include "AppError.h"
#include "EditorFields.h"
#include "ErrorReport.h"
#include "FeatureContext.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "UserServices.h"
#include "frmCompare.h"

void mnuCompare_Click(FeatureContext &context, const QStringList &keys)
{
    using namespace platform;
    Q_ASSERT(context.program.ui);
    UserServices &services = *context.program.ui;
    if (keys.size() < CompareMinimum || keys.size() > CompareMaximum) {
        services.messageBox(
            QStringLiteral("Please select from %1 to %2 loan scenarios in the list to compare them (%3 "
                           "selected).\r\n\r\nHold down Ctrl and click a scenario to add it to the "
                           "selection.")
                .arg(CompareMinimum)
                .arg(CompareMaximum)
                .arg(keys.size()),
            QStringLiteral("Compare Scenarios"), MsgButtons::OK, MsgIcon::Information);
        return;
    }
    try {
        std::vector<Scenario> scenarios;
        {
            // The busy pointer lasts only for the computation and ends before the window opens.
            const BusyPointer busy(services);
            scenarios = computeScenarios(context.book, keys);
        }
        QString editingName;
        const QString editingKey = context.selection.currentKey();
        // A name is passed only when an edit is pending on a saved record that is among the
        // compared ones; otherwise editingName stays empty.
        if (context.editor.isEditing() && context.selection.showsSavedRecord()) {
            for (const Scenario &scenario : scenarios) {
                if (scenario.key == editingKey)
                    editingName = scenario.name;
            }
        }
        frmCompare window(context.program, std::move(scenarios), editingName, context.window);
        window.exec();
    } catch (...) {
        ShowError(context.program, QStringLiteral("loading compare scenarios"), AppError::current());
    }
}
