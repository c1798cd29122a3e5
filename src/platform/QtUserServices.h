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

    // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" -> "Text Files (*.txt);;All Files (*.*)".
    static QString qtFilter(const QString &windowsFilter);

private:
    QWidget *parent() const;
    QPointer<QWidget> m_parent;
    int m_busy = 0;
};

} // namespace platform
