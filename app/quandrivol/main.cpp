#include "ProgramValues.h"
#include "QtUserServices.h"
#include "Registry.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Product::Name);
    QApplication::setOrganizationName(QStringLiteral("Orlenquist"));

    platform::QtUserServices ui;
    const QString programDir = QApplication::applicationDirPath();
    std::unique_ptr<platform::Registry> registry = platform::makeSystemRegistry(programDir);

    ProgramValues program;
    program.AppPath = QDir::toNativeSeparators(programDir + QLatin1Char('/'));
    program.ui = &ui;
    program.registry = registry.get();

    QMainWindow window;
    window.setWindowTitle(Product::AppTitle);
    window.resize(800, 600);
    ui.setParentWindow(&window);
    window.show();
    return app.exec();
}
