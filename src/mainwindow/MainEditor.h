#pragma once

#include "EditorFields.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

// The main window's record editor as EditorFields: its controls by object name, the TrackChanges flag and
// the SavedValues snapshot. ChangeMode and the edit state belong to the window, which it asks through the
// two callbacks.
class MainEditor : public EditorFields
{
public:
    // controls: the direct children of area, by object name.
    explicit MainEditor(QWidget *area);

    QWidget *control(const QString &name) const { return m_controls.value(name); }
    const QHash<QString, QWidget *> &controls() const { return m_controls; }

    QString text(const QString &field) const override;
    void setText(const QString &field, const QString &text) override;
    void setFocus(const QString &field) override;
    bool trackChanges() const override { return m_trackChanges; }
    QString savedValue(const QString &field) const override { return m_savedValues.value(field); }
    void setSavedValue(const QString &field, const QString &text) override
    {
        m_savedValues.insert(field, text);
    }
    void changeMode(const QString &mode) override;
    bool isEditing() const override;

    void setTrackChanges(bool on) override { m_trackChanges = on; }
    // SaveOldVars: the snapshot of every field the table marks as saved.
    void SaveOldVars();
    // Every snapshot entry empty, so that the whole record counts as changed (a copy).
    void forgetSavedValues();
    // Applies the field table's typing limits to the editor's boxes (a longer text written by the program
    // stays whole).
    void applyTypingLimits();

    // Everything the editor holds, to be put back as it was: each control's value and the saved texts.
    struct State
    {
        QHash<QString, QVariant> values;
        QHash<QString, QString> saved;
        bool operator==(const State &) const = default;
    };
    State state() const;
    // Puts a state back without raising the controls' change handling (nothing is converted or recomputed).
    void setState(const State &state);

    std::function<void(const QString &mode)> onChangeMode;
    std::function<bool()> editing;

private:
    QHash<QString, QWidget *> m_controls;
    QHash<QString, QString> m_savedValues;
    bool m_trackChanges = false;
};

// Switches TrackChanges off for a scope and back to what it was.
class UntrackedChanges
{
public:
    explicit UntrackedChanges(MainEditor &editor)
        : m_editor(editor)
        , m_was(editor.trackChanges())
    {
        m_editor.setTrackChanges(false);
    }
    ~UntrackedChanges() { m_editor.setTrackChanges(m_was); }
    UntrackedChanges(const UntrackedChanges &) = delete;
    UntrackedChanges &operator=(const UntrackedChanges &) = delete;

private:
    MainEditor &m_editor;
    bool m_was;
};
