#include "Main.h"
#include "ProgramValues.h"
#include "QtUserServices.h"
#include "Registry.h"
#include "SingleInstance.h"
#include "WindowFinder.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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
    return app.exec();
}
