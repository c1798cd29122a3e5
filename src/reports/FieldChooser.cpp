/*
 * A widget for picking fields, with two lists side by side: available fields on the left, chosen
 * fields on the right. The buttons between them copy the left list's selection across, remove
 * selected chosen entries, copy all or clear; two arrow buttons swap the current chosen entry with
 * its neighbour. Callers fill both lists with setAvailable and setChosen and read them back with
 * available and chosen, while the buttons change only the right list. Each button handler catches
 * any exception and reports it through ShowError with m_program.
 */
#include "FieldChooser.h"

#include "AppError.h"
#include "ErrorReport.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

FieldChooser::FieldChooser(ProgramValues &program, bool allAndNone, DoubleClick doubleClick, QWidget *parent)
    : QWidget(parent)
    , m_program(program)
    , m_doubleClick(doubleClick)
{
    // Columns: 0 the available list, 1 the add and remove buttons, 2 the chosen list, 3 the move
    // arrows.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QStringLiteral("lblListFields%1").arg(i));
        m_lists[i] = new QListWidget(this);
        m_lists[i]->setObjectName(QStringLiteral("lstFields%1").arg(i));
        m_lists[i]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_lists[i]->setToolTip(QStringLiteral("Hold CTRL to select more than one field"));
        // The buddy lets a mnemonic in a caption given to setCaptions move focus to its list.
        m_labels[i]->setBuddy(m_lists[i]);
        grid->addWidget(m_labels[i], 0, i == 0 ? 0 : 2);
        grid->addWidget(m_lists[i], 1, i == 0 ? 0 : 2);
    }
    setCaptions(QStringLiteral("Available Fields:"), QStringLiteral("Chosen Fields:"));

    auto *buttons = new QVBoxLayout;
    const QStringList captions = {QStringLiteral("A&dd >>"), QStringLiteral("<< &Remove"),
                                  QStringLiteral("&All >>"), QStringLiteral("<< &None")};
    buttons->addStretch();
    // i is both the caption's position and cmdAdd_Click's case, so captions must stay in the
    // switch's order: add, remove, all, none. Without allAndNone only the first two buttons exist.
    for (int i = 0; i < (allAndNone ? 4 : 2); ++i) {
        auto *button = new QPushButton(captions.at(i), this);
        button->setObjectName(QStringLiteral("cmdAdd%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { cmdAdd_Click(i); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);

    auto *order = new QVBoxLayout;
    order->addStretch();
    auto *move = new QLabel(QStringLiteral("Move"), this);
    move->setObjectName(QStringLiteral("lblOrder"));
    move->setAlignment(Qt::AlignCenter);
    order->addWidget(move);
    // Button 0 points up and moves by -1 in cmdScroll_Click, button 1 down by +1.
    const QStyle::StandardPixmap arrows[2] = {QStyle::SP_ArrowUp, QStyle::SP_ArrowDown};
    const QString tips[2] = {QStringLiteral("Move the column up"), QStringLiteral("Move the column down")};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton(style()->standardIcon(arrows[i]), QString(), this);
        button->setObjectName(QStringLiteral("cmdScroll%1").arg(i));
        button->setToolTip(tips[i]);
        connect(button, &QPushButton::clicked, this, [this, i] { cmdScroll_Click(i); });
        order->addWidget(button);
    }
    order->addStretch();
    grid->addLayout(order, 1, 3);

    connect(m_lists[0], &QListWidget::itemDoubleClicked, this, [this] { cmdAdd_Click(0); });
    connect(m_lists[1], &QListWidget::itemDoubleClicked, this,
            [this] { cmdAdd_Click(m_doubleClick == DoubleClick::AddFromEither ? 0 : 1); });
}

void FieldChooser::setCaptions(const QString &available, const QString &chosen)
{
    m_labels[0]->setText(available);
    m_labels[1]->setText(chosen);
}

namespace {

QStringList texts(const QListWidget *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->item(i)->text();
    return all;
}

} // namespace

// Replaces only the left list; the chosen entries stay as they are.
void FieldChooser::setAvailable(const QStringList &captions)
{
    m_lists[0]->clear();
    m_lists[0]->addItems(captions);
}

QStringList FieldChooser::available() const
{
    return texts(m_lists[0]);
}

void FieldChooser::setChosen(const QStringList &captions)
{
    m_lists[1]->clear();
    m_lists[1]->addItems(captions);
}

QStringList FieldChooser::chosen() const
{
    return texts(m_lists[1]);
}

// index is the button's place in the constructor's captions. The catch turns any failure,
// including the default case's, into a message instead of letting it leave the slot.
void FieldChooser::cmdAdd_Click(int index)
{
    try {
        switch (index) {
        case 0:
            add();
            break;
        case 1:
            remove();
            break;
        case 2:
            all();
            break;
        case 3:
            none();
            break;
        default:
            throw AppError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        }
    } catch (...) {
        ShowError(m_program, QStringLiteral("choosing fields"), AppError::current());
    }
}

void FieldChooser::cmdScroll_Click(int index)
{
    try {
        move(index == 0 ? -1 : 1);
    } catch (...) {
        ShowError(m_program, QStringLiteral("ordering fields"), AppError::current());
    }
}

void FieldChooser::add()
{
    QListWidget *from = m_lists[0];
    // Nothing is copied while the left list has no current row, for instance when it is empty.
    if (from->currentRow() < 0)
        return;
    // In list-0 order; an entry already chosen is appended again.
    for (int i = 0; i < from->count(); ++i) {
        if (from->item(i)->isSelected())
            m_lists[1]->addItem(from->item(i)->text());
    }
}

void FieldChooser::remove()
{
    QListWidget *chosen = m_lists[1];
    if (chosen->currentRow() < 0)
        return;
    // The same position is looked at again after a removal, so neighbours that are selected all go.
    for (int i = 0; i < chosen->count();) {
        if (chosen->item(i)->isSelected())
            delete chosen->takeItem(i);
        else
            ++i;
    }
    // If the current row was lost or is past the end, the last entry becomes current. For example,
    // with five entries and the last one current, removing the last two leaves three entries and
    // makes row 2 current.
    if (chosen->count() > 0 && (chosen->currentRow() < 0 || chosen->currentRow() >= chosen->count()))
        chosen->setCurrentRow(chosen->count() - 1);
}

void FieldChooser::all()
{
    // The chosen list becomes a copy of the available list, so earlier choices and their order are
    // dropped.
    setChosen(available());
}

void FieldChooser::none()
{
    m_lists[1]->clear();
}

void FieldChooser::move(int step)
{
    // Only the texts of the two rows are swapped, and the current row follows the moved text. With
    // A, B, C and B current, a step of -1 gives B, A, C with row 0 current; at either end the step
    // does nothing.
    QListWidget *chosen = m_lists[1];
    const int current = chosen->currentRow();
    const int other = current + step;
    if (current < 0 || other < 0 || other >= chosen->count())
        return;
    const QString text = chosen->item(current)->text();
    chosen->item(current)->setText(chosen->item(other)->text());
    chosen->item(other)->setText(text);
    chosen->setCurrentRow(other, QItemSelectionModel::ClearAndSelect);
}
