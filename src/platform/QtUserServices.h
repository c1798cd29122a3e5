#pragma once

#include "UserServices.h"

#include <QPointer>

class QWidget;

namespace platform {

// The user services of the running program, with Qt's standard dialogs.
class QtUserServices : public UserServices
{
public:
    explicit QtUserServices(QWidget *parentWindow = nullptr);
    // The window that owns the dialogs (the main window once it exists).
    void setParentWindow(QWidget *parentWindow);

    MsgAnswer messageBox(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon,
                         MsgDefault defaultButton = MsgDefault::First) override;
    QString getOpenFileName(const QString &title, const QString &initialPath, const QString &filter) override;
    QString getSaveFileName(const QString &title, const QString &initialPath, const QString &filter) override;
    QString getExistingDirectory(const QString &title, const QString &initialPath) override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    void setBusy(bool busy) override;

    // A Windows filter as Qt's file dialogs read it: "Text Files(*.txt,*.csv)|*.txt;*.csv|All Files
    // (*.*)|*.*" -> "Text Files (*.txt *.csv);;All Files (*)". The patterns come from the part after each
    // "|"; Qt's own dialog matches them in either letter case, as Windows does.
    static QString qtFilter(const QString &windowsFilter);

private:
    QWidget *parent() const;
    QPointer<QWidget> m_parent;
    int m_busy = 0;
};

} // namespace platform
