#include "MainEditor.h"

#include "EditorFieldTable.h"
#include "NullableDateEdit.h"
#include "TypingLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

MainEditor::MainEditor(QWidget *area)
{
    for (QWidget *w : area->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        m_controls.insert(w->objectName(), w);
}

QString MainEditor::text(const QString &field) const
{
    QWidget *w = control(field);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *check = qobject_cast<QCheckBox *>(w))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *note = qobject_cast<QPlainTextEdit *>(w)) {
        QString t = note->toPlainText();
        t.replace(QLatin1Char('\n'), CrLf);
        return t;
    }
    if (auto *date = qobject_cast<NullableDateEdit *>(w))
        return date->text();
    return QString();
}

void MainEditor::setText(const QString &field, const QString &value)
{
    QWidget *w = control(field);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        const int index = combo->findText(value, Qt::MatchExactly);
        if (index >= 0)
            combo->setCurrentIndex(index);
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        check->setChecked(value == QLatin1String("1"));
    } else if (auto *note = qobject_cast<QPlainTextEdit *>(w)) {
        QString t = value;
        t.replace(CrLf, QStringLiteral("\n"));
        note->setPlainText(t);
    } else if (auto *date = qobject_cast<NullableDateEdit *>(w)) {
        date->setDate(QDate::fromString(value, QStringLiteral("M/d/yyyy")));
    }
}

void MainEditor::setFocus(const QString &field)
{
    if (QWidget *w = control(field))
        w->setFocus();
}

void MainEditor::changeMode(const QString &mode)
{
    if (onChangeMode)
        onChangeMode(mode);
}

bool MainEditor::isEditing() const
{
    return editing && editing();
}

void MainEditor::SaveOldVars()
{
    for (const EditorField &field : editorFieldTable()) {
        if (field.saved)
            m_savedValues.insert(field.control, text(field.control));
    }
}

void MainEditor::forgetSavedValues()
{
    for (const EditorField &field : editorFieldTable()) {
        if (field.saved)
            m_savedValues.insert(field.control, QString());
    }
}

void MainEditor::applyTypingLimits()
{
    for (const EditorField &field : editorFieldTable()) {
        const int limit = typingLimit(field);
        if (limit < 0)
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(control(field.control))) {
            edit->setMaxLength(32767);
            limitTyping(edit, limit);
        }
    }
}
