// The input prompt: a modal box with a title, a prompt of one or more lines, an edit field
// holding the default answer (selected, so that typing replaces it), OK and Cancel.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace halvory::qt {

class InputPrompt final : public QDialog {
    Q_OBJECT

public:
    InputPrompt(QWidget* parent, const QString& prompt, const QString& title,
                const QString& defaultAnswer);

    QLabel* Prompt() { return prompt_; }
    QLineEdit* AnswerField() { return answer_; }
    // The text typed, or the empty text when the box was cancelled.
    QString Answer() const;

private:
    QLabel* prompt_;
    QLineEdit* answer_;
};

}  // namespace halvory::qt
