#pragma once

#include "UserServices.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

// The person in a test: every message box must have been expected, with its exact text, title, buttons and
// icon, and is answered from the script. Anything unexpected fails the running test.
class ScriptedUserServices : public platform::UserServices
{
public:
    struct Message
    {
        QString text;
        QString title;
        platform::MsgButtons buttons = platform::MsgButtons::OK;
        platform::MsgIcon icon = platform::MsgIcon::None;
        platform::MsgAnswer answer = platform::MsgAnswer::OK;
        // The button Enter would press; recorded in shown, not compared with the script.
        platform::MsgDefault defaultButton = platform::MsgDefault::First;
    };

    ~ScriptedUserServices() override;

    void expectMessage(const QString &text, const QString &title, platform::MsgButtons buttons,
                       platform::MsgIcon icon, platform::MsgAnswer answer = platform::MsgAnswer::OK);
    // The next file or folder chooser returns path (empty = the person cancels).
    void answerFileDialog(const QString &path);

    // True when every expected message was shown and every scripted answer used; otherwise why not.
    bool allConsumed(QString *why = nullptr) const;

    QList<Message> shown; // every message box, in order
    QStringList dialogTitles; // every file or folder chooser, in order
    QString clipboard;
    // Called as each message box appears, before it is answered: what else is on the screen then.
    std::function<void(const Message &)> onShow;
    int busyDepth = 0;
    int busyCalls = 0;

    platform::MsgAnswer messageBox(const QString &text, const QString &title, platform::MsgButtons buttons,
                                   platform::MsgIcon icon,
                                   platform::MsgDefault defaultButton = platform::MsgDefault::First) override;
    QString getOpenFileName(const QString &title, const QString &initialPath, const QString &filter) override;
    QString getSaveFileName(const QString &title, const QString &initialPath, const QString &filter) override;
    QString getExistingDirectory(const QString &title, const QString &initialPath) override;
    void setClipboardText(const QString &text) override { clipboard = text; }
    QString clipboardText() override { return clipboard; }
    void setBusy(bool busy) override;

private:
    QString nextPath(const QString &title);
    QQueue<Message> m_expected;
    QQueue<QString> m_paths;
};

// For QCOMPARE messages: CR and LF made visible.
QString visibleLineEnds(const QString &text);
