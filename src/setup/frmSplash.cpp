#include "frmSplash.h"
#include "ui_frmSplash.h"

#include "ProgramValues.h"
#include "frmAbout.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {
const char *const ExpiredProperty = "Tag";
// How long the start-up waits at most for the window's first paint.
constexpr int FirstPaintWaitMs = 2000;
} // namespace

frmSplash::frmSplash(ProgramValues &program, int displayMs, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::frmSplash>())
{
    ui->setupUi(this);
    setWindowTitle(Product::AppTitle);
    // A frame of its own: the window has no title bar to set it apart from what lies behind it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#frmSplash { border: 1px solid palette(dark); }"));
    ui->lblTitle->setText(Product::AppTitle);
    ui->lblVersion->setText(QStringLiteral("Version: ") + Product::Version);
    ui->lblLegal->setText(LegalNotice);
    ui->Label3->setText(program.SupportWebSite);
    ui->Label2->setText(LegalNoticeSecondLine);
    const QPixmap picture(program.AppPath + QStringLiteral("graphics/product.png"));
    if (!picture.isNull())
        ui->Image1->setPixmap(picture.scaled(160, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    Timer1.setSingleShot(true);
    Timer1.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early: the time is a minimum
    Timer1.setInterval(displayMs);
    connect(&Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
}

frmSplash::~frmSplash() = default;

bool frmSplash::expired() const
{
    return property(ExpiredProperty).toString() == QLatin1String("expired");
}

void frmSplash::Timer1_Timer()
{
    setProperty(ExpiredProperty, QStringLiteral("expired"));
    Timer1.stop();
}

void frmSplash::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_painted)
        return;
    // The time is the least the person sees the window: it starts when the window is drawn, not shown.
    m_painted = true;
    Timer1.start();
    emit firstPainted();
}

void frmSplash::showWhileLoading()
{
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    // Paint it now: the loading that follows keeps the event loop busy. A window system may draw it a
    // moment after it was shown; the start-up waits for that a little, not for ever.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!m_painted) {
        QEventLoop wait;
        connect(this, &frmSplash::firstPainted, &wait, &QEventLoop::quit);
        QTimer::singleShot(FirstPaintWaitMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void frmSplash::waitAndClose()
{
    if (!m_painted) {
        m_painted = true;
        Timer1.start();
    }
    if (!expired() && Timer1.isActive()) {
        QEventLoop wait;
        connect(&Timer1, &QTimer::timeout, &wait, &QEventLoop::quit);
        wait.exec();
    }
    close();
}
