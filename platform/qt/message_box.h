// The message box: a text, a title, an OK button and an icon, or none. Ctrl+C
// copies the title, the text and the button as Windows' own message box does. The box is at
// least as wide as its title needs, so that a window manager never shortens the title, and
// text after a tab lines up in a column, as at the tab stops of Windows' message box.
//
// Nothing is lost off the box: a text too wide for a line wraps at any character where it has
// no space (a long path), the box grows up to the screen and the text scrolls beyond it; a
// title too wide for the screen's title bar is shown whole above the text as well.
#pragma once

#include <QMessageBox>

class QLabel;
class QTextEdit;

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
    // The wrapping, scrolling views of a text and a title too long for a label and a title bar;
    // nullptr where the label and the title bar show them whole.
    QTextEdit* LongText() const { return longText_; }
    QTextEdit* LongTitle() const { return longTitle_; }
    // How wide the box may grow on its screen.
    int WidthLimit() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Puts the column label in the text's place and the title's width under everything; the
    // message box builds its layout again when its icon or style changes.
    void ArrangeLayout();

    // Where the text goes in the label's place: the column label or the long text, below the
    // long title; nullptr where the label shows it.
    QWidget* body_ = nullptr;
    QLabel* columns_ = nullptr;
    QTextEdit* longText_ = nullptr;
    QTextEdit* longTitle_ = nullptr;
    QWidget* titleSpace_ = nullptr;
};

}  // namespace halvory::qt
