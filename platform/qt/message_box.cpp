#include "platform/qt/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <vector>
#include <new>
#include <string>

#include "window/message_box_copy.h"

namespace halvory::qt {

namespace {

// The text as a table: a row a line, a cell for each part between tabs, so that what follows
// a tab starts in the same column on every line. Each column ends at a tab stop, every eight
// average characters as in Windows' message box, past its widest cell.
QString ColumnsHtml(const QString& text, const QFontMetrics& metrics) {
    const QStringList lines = text.split('\n');
    std::vector<int> widths;
    for (const QString& line : lines) {
        const QStringList cells = line.split('\t');
        if (widths.size() < static_cast<std::size_t>(cells.size())) widths.resize(cells.size(), 0);
        for (qsizetype i = 0; i + 1 < cells.size(); ++i) {
            widths[i] = std::max(widths[i], metrics.horizontalAdvance(cells[i]));
        }
    }
    const int tabStop = std::max(1, 8 * metrics.averageCharWidth());
    for (int& width : widths) width = (width / tabStop + 1) * tabStop;
    const qsizetype columns = static_cast<qsizetype>(widths.size());
    QString html = "<table cellspacing=\"0\" cellpadding=\"0\">";
    for (const QString& line : lines) {
        const QStringList cells = line.split('\t');
        html += "<tr>";
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const bool last = i + 1 == cells.size();
            html += QString("<td colspan=\"%1\"").arg(last ? columns - i : 1);
            if (!last) html += QString(" width=\"%1\"").arg(widths[i]);
            html += " style=\"white-space:pre\">" + cells[i].toHtmlEscaped() + "</td>";
        }
        html += "</tr>";
    }
    return html + "</table>";
}

}  // namespace

MessageBox::MessageBox(QWidget* parent, const QString& text, const QString& title, Icon icon)
    : QMessageBox(icon, title, text, QMessageBox::Ok, parent) {
    setObjectName("MessageBox");
    setTextFormat(Qt::PlainText);
    if (text.contains('\t')) {
        columns_ = new QLabel(this);
        columns_->setObjectName("MessageText");
        columns_->setTextFormat(Qt::RichText);
        columns_->setText(ColumnsHtml(text, columns_->fontMetrics()));
        columns_->setAccessibleName(text);
        columns_->setTextInteractionFlags(
            Qt::TextInteractionFlags(style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags,
                                                        nullptr, this)));
    }
    // An empty widget, not a spacer: the message box deletes its layout's items when it
    // builds the layout again, but never its widgets.
    titleSpace_ = new QWidget(this);
    titleSpace_->setObjectName("TitleSpace");
    titleSpace_->setFixedSize(TitleWidth(), 0);
    ArrangeLayout();
}

int MessageBox::TitleWidth() const {
    // Window managers draw titles in bold, beside the window's icon and its buttons (about a
    // title bar's height each: menu, minimise, maximise, close) and the frame's margins.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int button = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 20);
    return QFontMetrics(font).horizontalAdvance(windowTitle()) + 5 * button;
}

void MessageBox::ArrangeLayout() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) return;
    if (columns_ && grid->indexOf(columns_) < 0) {
        QLabel* plain = findChild<QLabel*>("qt_msgbox_label");
        const int index = plain ? grid->indexOf(plain) : -1;
        if (index >= 0) {
            int row = 0, column = 0, rows = 1, columns = 1;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            plain->hide();
            grid->addWidget(columns_, row, column, rows, columns);
        }
    }
    if (grid->indexOf(titleSpace_) < 0) {
        grid->addWidget(titleSpace_, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

void MessageBox::showEvent(QShowEvent* event) {
    ArrangeLayout();
    QMessageBox::showEvent(event);
}

QString MessageBox::CopyText() const {
    std::vector<std::string> names;
    for (const QAbstractButton* button : buttons()) names.push_back(button->text().toStdString());
    return QString::fromStdString(MessageBoxCopyText(windowTitle().toStdString(),
                                                     text().toStdString(), names, "\n"));
}

void MessageBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        try {
            QGuiApplication::clipboard()->setText(CopyText());
        } catch (const std::bad_alloc&) {
            // Called by Qt, which no exception may cross: nothing is copied.
        }
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

}  // namespace halvory::qt
