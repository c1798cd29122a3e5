/*
 * Presents the editor's fields as text over the widgets directly under one area, looked up by
 * object name. text and setText convert each widget kind to and from a string: check boxes as
 * "1"/"0", notes with CRLF line ends, dates as M/d/yyyy. state and setState copy the raw widget
 * values together with the saved-text snapshot, so an edit can be put back exactly. SaveOldVars
 * fills that snapshot from the field table's saved fields, and the window answers mode changes and
 * the editing question through the two callbacks.
 */
#include "MainEditor.h"

#include "EditorFieldTable.h"
#include "NullableDateEdit.h"
#include "TypingLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace {

// Stored notes end lines with CRLF while QPlainTextEdit holds plain '\n', so text and setText
// convert between the two.
const QString CrLf = QStringLiteral("\r\n");

} // namespace

MainEditor::MainEditor(QWidget *area)
{
    // Only direct children are registered, so a control nested inside a frame or group box under
    // area has no entry; of two children with the same name, the later one replaces the earlier.
    for (QWidget *w : area->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        m_controls.insert(w->objectName(), w);
}

QString MainEditor::text(const QString &field) const
{
    QWidget *w = control(field);
    // An unknown field gives a null control, every cast fails, and the result is an empty string.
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
        // A value that is not among the combo's items leaves the current selection as it was.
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
        // Text in any other format gives an invalid QDate.
        date->setDate(QDate::fromString(value, QStringLiteral("M/d/yyyy")));
    }
}

MainEditor::State MainEditor::state() const
{
    State state;
    state.saved = m_savedValues;
    // Combos are recorded by index and notes with their raw '\n' text, because setState writes
    // these values straight back.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        QWidget *w = it.value();
        QVariant value;
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            value = edit->text();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            value = combo->currentIndex();
        else if (auto *check = qobject_cast<QCheckBox *>(w))
            value = check->isChecked();
        else if (auto *note = qobject_cast<QPlainTextEdit *>(w))
            value = note->toPlainText();
        else if (auto *date = qobject_cast<NullableDateEdit *>(w))
            value = date->hasDate() ? QVariant(date->date()) : QVariant();
        else
            continue;
        state.values.insert(it.key(), value);
    }
    return state;
}

void MainEditor::setState(const State &state)
{
    m_savedValues = state.saved;
    for (auto it = state.values.cbegin(); it != state.values.cend(); ++it) {
        QWidget *w = control(it.key());
        // An entry whose control is no longer registered is skipped.
        if (!w)
            continue;
        const QSignalBlocker block(w);
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setText(it.value().toString());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            combo->setCurrentIndex(it.value().toInt());
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            check->setChecked(it.value().toBool());
        } else if (auto *note = qobject_cast<QPlainTextEdit *>(w)) {
            note->setPlainText(it.value().toString());
        } else if (auto *date = qobject_cast<NullableDateEdit *>(w)) {
            const QSignalBlocker blockInner(date);
            if (it.value().isValid())
                date->setDate(it.value().toDate());
            else
                date->clear();
        }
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
    // Without an editing callback, the editor reports that it is not editing.
    return editing && editing();
}

void MainEditor::SaveOldVars()
{
    // The snapshot stores text(), so a note's entry has CRLF line ends, the same form a later
    // text() returns when the two are compared.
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
        // A negative limit means that field takes no typing limit.
        if (limit < 0)
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(control(field.control))) {
            // The box's own maximum is set to QLineEdit's default so that program-set text is not
            // cut; limitTyping then holds typed input to the field's limit.
            edit->setMaxLength(32767);
            limitTyping(edit, limit);
        }
    }
}
