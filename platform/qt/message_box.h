// The message box: a text, a title, an OK button and an optional information icon. Ctrl+C
// copies the title, the text and the button as Windows' own message box does.
#pragma once

#include <QMessageBox>

namespace halvory::qt {

class MessageBox final : public QMessageBox {
    Q_OBJECT

public:
    MessageBox(QWidget* parent, const QString& text, const QString& title, bool informationIcon);

    // What Ctrl+C puts on the clipboard.
    QString CopyText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace halvory::qt
