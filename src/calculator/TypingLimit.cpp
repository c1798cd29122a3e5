#include "TypingLimit.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class TypingLimitValidator : public QValidator
{
public:
    TypingLimitValidator(QLineEdit *box, int length)
        : QValidator(box)
        , m_box(box)
        , m_length(length)
        , m_lastLength(box->text().size())
    {
        // The length before each edit: the text as it last changed, typed or written by the program.
        connect(box, &QLineEdit::textChanged, this,
                [this](const QString &text) { m_lastLength = text.size(); });
    }

    State validate(QString &input, int &) const override
    {
        // A text the program writes resets the box's modified state before it is checked: it is taken whole.
        if (input.size() <= m_length || !m_box->isModified())
            return Acceptable;
        return input.size() > m_lastLength ? Invalid : Acceptable;
    }

private:
    QLineEdit *m_box;
    int m_length;
    qsizetype m_lastLength;
};

} // namespace

void limitTyping(QLineEdit *box, int length)
{
    box->setMaxLength(32767);
    delete box->validator();
    box->setValidator(new TypingLimitValidator(box, length));
}
