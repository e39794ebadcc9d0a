// The prompt's edit field, and what it tells assistive technology. Qt's own interface for a
// line edit answers every offset's text attributes with an empty run, which a screen reader
// joins into runs that stop one character short of the end: Orca read the selected default
// "*.exe" as "*.ex". This one tells one run over the whole text and is otherwise Qt's.
#pragma once

#include <QAccessibleWidget>
#include <QLineEdit>

namespace halvory::qt {

class AnswerField final : public QLineEdit {
    Q_OBJECT

public:
    explicit AnswerField(QWidget* parent);

    // Where the character at `offset` begins, in the field's coordinates.
    int CharacterLeft(int offset) const;
    QRect CursorRect() const { return cursorRect(); }
};

class AnswerFieldAccessible final : public QAccessibleWidget,
                                    public QAccessibleTextInterface,
                                    public QAccessibleEditableTextInterface {
public:
    explicit AnswerFieldAccessible(AnswerField* field);

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    AnswerField* Field() const;
    // Whether the text may be told as it is (not a password's).
    bool Readable() const;
    // The text that `find` finds around an offset (-2: the cursor's), where it may be told.
    template <typename Find>
    QString AtBoundary(int offset, int* startOffset, int* endOffset, Find find) const;
};

}  // namespace halvory::qt
