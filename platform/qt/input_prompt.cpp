#include "platform/qt/input_prompt.h"

#include "platform/qt/answer_field.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace halvory::qt {

InputPrompt::InputPrompt(QWidget* parent, const QString& prompt, const QString& title,
                         const QString& defaultAnswer)
    : QDialog(parent), prompt_(new QLabel(prompt, this)), answer_(new qt::AnswerField(this)) {
    setObjectName("InputPrompt");
    setWindowTitle(title);
    setModal(true);

    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setWordWrap(true);
    prompt_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    prompt_->setMinimumWidth(prompt_->fontMetrics().averageCharWidth() * 45);

    // Assistive technology names the edit field with the prompt.
    prompt_->setBuddy(answer_);
    // A path may be far longer than an edit field's usual 32,767 characters; a pasted answer
    // cut there would search for something else.
    answer_->setMaxLength(std::numeric_limits<int>::max());
    answer_->setText(defaultAnswer);
    answer_->selectAll();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Laid out like the classic input box: the prompt beside the buttons, the answer below.
    auto* layout = new QGridLayout(this);
    layout->addWidget(prompt_, 0, 0);
    layout->addWidget(buttons, 0, 1, Qt::AlignTop);
    layout->addWidget(answer_, 1, 0, 1, 2);
    layout->setRowStretch(0, 1);
    answer_->setFocus();
}

QString InputPrompt::Answer() const {
    if (result() != QDialog::Accepted) return QString();
    // A pasted text may hold a NUL; Form1 reads the answer up to it.
    return answer_->text();
}

}  // namespace halvory::qt
