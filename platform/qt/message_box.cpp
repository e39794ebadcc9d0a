#include "platform/qt/message_box.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace halvory::qt {

MessageBox::MessageBox(QWidget* parent, const QString& text, const QString& title,
                       bool informationIcon)
    : QMessageBox(informationIcon ? QMessageBox::Information : QMessageBox::NoIcon, title, text,
                  QMessageBox::Ok, parent) {
    setObjectName("MessageBox");
    setTextFormat(Qt::PlainText);
}

QString MessageBox::CopyText() const {
    const QString rule = "---------------------------\n";
    QString copy = rule + windowTitle() + "\n" + rule + text() + "\n" + rule;
    for (const QAbstractButton* button : buttons()) copy += button->text().remove('&') + "   ";
    return copy + "\n" + rule;
}

void MessageBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(CopyText());
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

}  // namespace halvory::qt
