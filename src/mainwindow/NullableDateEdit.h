#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

// A date picker that can also hold no date: the box in front of the date switches the date on and off.
class NullableDateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget *parent = nullptr);

    // A null date when the picker holds no date.
    QDate date() const;
    void setDate(const QDate &date);
    bool hasDate() const;
    void clear();
    // "mm/dd/yyyy", or empty when no date.
    QString text() const;

    QCheckBox *checkBox() const { return m_check; }
    QDateEdit *dateEdit() const { return m_edit; }

signals:
    // Whenever the held date (or its absence) changes, by the user or from code.
    void dateChanged(const QDate &date);

private:
    void emitIfChanged();
    QCheckBox *m_check;
    QDateEdit *m_edit;
    QDate m_last;
};
