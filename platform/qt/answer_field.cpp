/*
 * Lets an assistive tool read, select and edit the text of a one-line input. Answers come from the
 * live widget through Field(), so the interface holds no copy of text, cursor or selection that
 * could go stale. The text itself is given out only when Readable() allows it. Boundary lookups
 * pass that check in AtBoundary and then go to Qt's own search, which works through text() and
 * characterCount() here. Ranges exclude their end offset; rectangles and points are in screen
 * coordinates.
 */
#include "platform/qt/answer_field.h"

#include "platform/qt/accessible_factory.h"

#include <QAccessible>
#include <QFontMetrics>
#include <algorithm>

namespace halvory::qt {

AnswerField::AnswerField(QWidget* parent) : QLineEdit(parent) { InstallAccessibleFactory(); }

// With the cursor's middle at x 50 behind three characters 24 wide together, offset 1 with 8 to
// its left gives 50 - 24 + 8 = 34.
int AnswerField::CharacterLeft(int offset) const {
    // Measured from the cursor, whose place the field knows with its scrolling.
    const QFontMetrics metrics(font());
    // The text as drawn, so masked input is measured by its mask characters.
    const QString shown = displayText();
    const int cursor = cursorPosition();
    return cursorRect().center().x() - metrics.horizontalAdvance(shown.left(cursor)) +
           metrics.horizontalAdvance(shown.left(offset));
}

AnswerFieldAccessible::AnswerFieldAccessible(AnswerField* field)
    : QAccessibleWidget(field, QAccessible::EditableText) {
    // Objects connected to these signals are reported by Qt as controlled by this field.
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

AnswerField* AnswerFieldAccessible::Field() const { return static_cast<AnswerField*>(widget()); }

bool AnswerFieldAccessible::Readable() const { return Field()->echoMode() == QLineEdit::Normal; }

QString AnswerFieldAccessible::text(QAccessible::Text t) const {
    QString told;
    if (t == QAccessible::Value) {
        if (Readable()) {
            told = Field()->text();
        } else if (Field()->echoMode() != QLineEdit::NoEcho) {
            // One asterisk for each character tells the length but not the content; NoEcho
            // withholds even the length here.
            told = QString(Field()->text().size(), QLatin1Char('*'));
        }
    }
    if (told.isEmpty()) told = QAccessibleWidget::text(t);
    // The placeholder serves only when the widget has no description of its own.
    if (told.isEmpty() && t == QAccessible::Description) told = Field()->placeholderText();
    return told;
}

void AnswerFieldAccessible::setText(QAccessible::Text t, const QString& text) {
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    Field()->setText(text);
}

QAccessible::State AnswerFieldAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !Field()->isReadOnly();
    state.readOnly = Field()->isReadOnly();
    state.passwordEdit = Field()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

// Each cast moves the pointer to that base's part of the object. The caller gets a void pointer
// and cannot adjust it, so returning plain this would be wrong.
void* AnswerFieldAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

void AnswerFieldAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !Field()->hasSelectedText()) return;
    *startOffset = Field()->selectionStart();
    *endOffset = Field()->selectionEnd();
}

int AnswerFieldAccessible::selectionCount() const { return Field()->hasSelectedText() ? 1 : 0; }

// A line edit has one selection at most, so adding one replaces the current one.
void AnswerFieldAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void AnswerFieldAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) Field()->deselect();
}

void AnswerFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    // Qt takes a start and a length: offsets 2 to 5 become start 2, length 3.
    if (selectionIndex == 0) Field()->setSelection(startOffset, endOffset - startOffset);
}

int AnswerFieldAccessible::cursorPosition() const { return Field()->cursorPosition(); }

void AnswerFieldAccessible::setCursorPosition(int position) { Field()->setCursorPosition(position); }

QString AnswerFieldAccessible::text(int startOffset, int endOffset) const {
    // An end beyond the text is cut to what is there.
    if (startOffset > endOffset || !Readable()) return QString();
    return Field()->text().mid(startOffset, endOffset - startOffset);
}

// A template can be defined here because its callers are all in this file.
template <typename Find>
QString AnswerFieldAccessible::AtBoundary(int offset, int* startOffset, int* endOffset,
                                          Find find) const {
    if (!Readable()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    return find(offset == -2 ? cursorPosition() : offset);
}

QString AnswerFieldAccessible::textBeforeOffset(int offset,
                                                QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const {
    return AtBoundary(offset, startOffset, endOffset, [&](int at) {
        // The qualified name reaches Qt's version; an unqualified call would come back to this
        // override without end.
        return QAccessibleTextInterface::textBeforeOffset(at, boundaryType, startOffset, endOffset);
    });
}

QString AnswerFieldAccessible::textAfterOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const {
    return AtBoundary(offset, startOffset, endOffset, [&](int at) {
        return QAccessibleTextInterface::textAfterOffset(at, boundaryType, startOffset, endOffset);
    });
}

QString AnswerFieldAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
    return AtBoundary(offset, startOffset, endOffset, [&](int at) {
        return QAccessibleTextInterface::textAtOffset(at, boundaryType, startOffset, endOffset);
    });
}

int AnswerFieldAccessible::characterCount() const {
    return static_cast<int>(std::min<qsizetype>(Field()->text().size(), INT_MAX));
}

QRect AnswerFieldAccessible::characterRect(int offset) const {
    const QString character = text(offset, offset + 1);
    // Empty for an offset at the end of the text, and for text that is not Readable().
    if (character.isEmpty()) return QRect();
    const QFontMetrics metrics(Field()->font());
    const int width = metrics.horizontalAdvance(character);
    if (width == 0) return QRect();
    const QRect cursor = Field()->CursorRect();
    QRect rect(Field()->CharacterLeft(offset), cursor.top(), width, metrics.height());
    // Only the corner needs mapping; the size stays the same.
    rect.moveTo(Field()->mapToGlobal(rect.topLeft()));
    return rect;
}

int AnswerFieldAccessible::offsetAtPoint(const QPoint& point) const {
    return Field()->cursorPositionAt(Field()->mapFromGlobal(point));
}

void AnswerFieldAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // Moving the cursor scrolls the field. The end goes first, so that the start, set last, is
    // sure to be visible; the cursor stays there.
    Field()->setCursorPosition(endIndex);
    Field()->setCursorPosition(startIndex);
}

QString AnswerFieldAccessible::attributes(int /*offset*/, int* startOffset, int* endOffset) const {
    // The text has one look throughout: one run of no attributes from its start to its end.
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

// The three edits change a copy and set it whole, which moves the cursor to the end and clears the
// undo history. Deleting 2 to 5 from "*.exe" removes three characters and leaves "*.".
void AnswerFieldAccessible::deleteText(int startOffset, int endOffset) {
    Field()->setText(Field()->text().remove(startOffset, endOffset - startOffset));
}

void AnswerFieldAccessible::insertText(int offset, const QString& text) {
    Field()->setText(Field()->text().insert(offset, text));
}

void AnswerFieldAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    Field()->setText(Field()->text().replace(startOffset, endOffset - startOffset, text));
}

}  // namespace halvory::qt
