#include "Main.h"
#include "ProcessSignals.h"
#include "ProgramValues.h"
#include "QtUserServices.h"
#include "Registry.h"
#include "SingleInstance.h"
#include "WindowFinder.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char *argv[])
{
    // A write beyond the file-size limit must fail and be reported, not end the program in mid-save.
    platform::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    // A logout, kill or Ctrl+C ends the program as the end of the session does: the event loop stops and
    // the main window writes the tables as the application quits. No question is asked: nobody may be there.
    platform::TerminationSignals endRequests;
    const auto quit = [] { QCoreApplication::exit(0); };
    QObject::connect(&endRequests, &platform::TerminationSignals::requested, &app, quit);
    QApplication::setApplicationName(Product::Name);
    QApplication::setOrganizationName(QStringLiteral("Orlenquist"));

    const QString programDir = QApplication::applicationDirPath();
    platform::QtUserServices ui;
    std::unique_ptr<platform::Registry> registry = platform::makeSystemRegistry(programDir);
    std::unique_ptr<platform::WindowFinder> windowFinder = platform::makeSystemWindowFinder();
    platform::SingleInstance instance(Product::Name);

    ProgramValues program;
    program.AppPath = QDir::toNativeSeparators(programDir + QLatin1Char('/'));
    program.ui = &ui;
    program.registry = registry.get();

    Main window(program, *windowFinder, &instance);
    ui.setParentWindow(&window);
    if (!window.Form_Load())
        return 1;
    window.show();
    // A request that came during the start-up, when no event loop could stop, ends the loop as it begins.
    if (endRequests.received())
        QTimer::singleShot(0, &app, quit);
    return app.exec();
}
