// The message box: a text, a title, an OK button and an icon, or none. Ctrl+C
// copies the title, the text and the button as Windows' own message box does. The box is at
// least as wide as its title needs, so that a window manager never shortens the title, and
// text after a tab lines up in a column, as at the tab stops of Windows' message box.
#pragma once

#include <QMessageBox>

class QLabel;

namespace halvory::qt {

class MessageBox final : public QMessageBox {
    Q_OBJECT

public:
    MessageBox(QWidget* parent, const QString& text, const QString& title, Icon icon);

    // What Ctrl+C puts on the clipboard.
    QString CopyText() const;
    // The width the title needs in a window manager's title bar, its buttons included.
    int TitleWidth() const;
    // The label that shows a text holding tabs in columns; nullptr for a text without tabs.
    QLabel* ColumnText() const { return columns_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Puts the column label in the text's place and the title's width under everything; the
    // message box builds its layout again when its icon or style changes.
    void ArrangeLayout();

    QLabel* columns_ = nullptr;
    QWidget* titleSpace_ = nullptr;
};

}  // namespace halvory::qt
