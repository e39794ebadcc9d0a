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
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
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

// A read-only text that wraps at word boundaries, and at any character where a word is wider
// than a line, and scrolls where it is taller than the box may grow. As wide as its longest line
// up to `width`, as high as its lines up to `maxHeight`.
class WrappedText final : public QTextEdit {
public:
    WrappedText(const QString& text, int width, int maxHeight, QWidget* parent)
        : QTextEdit(parent), maxHeight_(maxHeight) {
        setReadOnly(true);
        setFrameShape(QFrame::NoFrame);
        viewport()->setAutoFillBackground(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setPlainText(text);
        document()->setDocumentMargin(0);
        // A word wider than the line (a long path) wraps at any character from its line's
        // start on, not first after what stands before it ("C:" of "C:\…").
        bool wideWord = false;
        for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
            wideWord = wideWord || fontMetrics().horizontalAdvance(word) > width / 2;
        }
        wrapMode_ = wideWord ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
        setWordWrapMode(wrapMode_);
        // Tab stops every eight average characters, as in the column label.
        setTabStopDistance(8 * fontMetrics().averageCharWidth());
        QTextDocument unwrapped;
        unwrapped.setDefaultFont(font());
        unwrapped.setDocumentMargin(0);
        unwrapped.setPlainText(text);
        const int natural = static_cast<int>(unwrapped.idealWidth()) + 2;
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        width_ = std::min(width, natural + scrollBar);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMinimumWidth(width_);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        QTextDocument laidOut;
        laidOut.setDefaultFont(font());
        laidOut.setDocumentMargin(0);
        QTextOption option;
        option.setWrapMode(wrapMode_);
        option.setTabStopDistance(tabStopDistance());
        laidOut.setDefaultTextOption(option);
        laidOut.setPlainText(toPlainText());
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        laidOut.setTextWidth(std::max(1, width - scrollBar));
        const int height = static_cast<int>(std::ceil(laidOut.size().height())) + 2;
        return std::min(height, maxHeight_);
    }
    QSize sizeHint() const override { return {width_, heightForWidth(width_)}; }
    QSize minimumSizeHint() const override {
        return {width_, std::min(fontMetrics().lineSpacing(), maxHeight_)};
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // With nothing selected, Ctrl+C is the box's: it copies the whole message.
        if (event->matches(QKeySequence::Copy) && !textCursor().hasSelection()) {
            event->ignore();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }

private:
    int width_ = 0;
    int maxHeight_ = 0;
    QTextOption::WrapMode wrapMode_ = QTextOption::WrapAtWordBoundaryOrAnywhere;
};

// The text's width on one line, as a label draws it.
int UnwrappedWidth(const QString& text, const QFontMetrics& metrics) {
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

}  // namespace

int MessageBox::WidthLimit() const {
    // As QMessageBox bounds itself: at most 1000 pixels, and 480 less than the screen, except
    // on a small screen, where it may be as wide as the screen.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const int screenWidth = shown ? shown->availableGeometry().width() : 1024;
    return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
}

MessageBox::MessageBox(QWidget* parent, const QString& text, const QString& title, Icon icon)
    : QMessageBox(icon, title, text, QMessageBox::Ok, parent) {
    setObjectName("MessageBox");
    setTextFormat(Qt::PlainText);
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const int screenHeight = shown ? shown->availableGeometry().height() : 768;
    // Room for the icon, the margins and the frame beside the text; for the buttons, the
    // margins and the title bar below it.
    const int width = WidthLimit() - 120;
    const int height = screenHeight - 160;
    const bool longTitle = TitleWidth() > WidthLimit();
    const bool longText = !text.contains('\t') &&
                          UnwrappedWidth(text, fontMetrics()) > std::min(WidthLimit() / 2, 500);
    if (longTitle || longText || text.contains('\t')) {
        body_ = new QWidget(this);
        body_->setObjectName("MessageBody");
        auto* stack = new QVBoxLayout(body_);
        stack->setContentsMargins(0, 0, 0, 0);
        if (longTitle) {
            longTitle_ = new WrappedText(title, width, height / 3, body_);
            longTitle_->setObjectName("MessageTitle");
            QFont bold = longTitle_->font();
            bold.setBold(true);
            longTitle_->setFont(bold);
            stack->addWidget(longTitle_);
        }
        if (!text.contains('\t')) {
            longText_ = new WrappedText(text, width, longTitle ? height * 2 / 3 : height, body_);
            longText_->setObjectName("MessageText");
            stack->addWidget(longText_);
        }
    }
    if (text.contains('\t')) {
        columns_ = new QLabel(body_);
        columns_->setObjectName("MessageText");
        columns_->setTextFormat(Qt::RichText);
        columns_->setText(ColumnsHtml(text, columns_->fontMetrics()));
        columns_->setAccessibleName(text);
        columns_->setTextInteractionFlags(
            Qt::TextInteractionFlags(style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags,
                                                        nullptr, this)));
        body_->layout()->addWidget(columns_);
    }
    // An empty widget, not a spacer: the message box deletes its layout's items when it
    // builds the layout again, but never its widgets.
    titleSpace_ = new QWidget(this);
    titleSpace_->setObjectName("TitleSpace");
    // A title wider than the box may grow is shown whole in it instead.
    titleSpace_->setFixedSize(std::min(TitleWidth(), WidthLimit() - 60), 0);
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
    if (body_ && grid->indexOf(body_) < 0) {
        QLabel* plain = findChild<QLabel*>("qt_msgbox_label");
        const int index = plain ? grid->indexOf(plain) : -1;
        if (index >= 0) {
            int row = 0, column = 0, rows = 1, columns = 1;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            plain->hide();
            grid->addWidget(body_, row, column, rows, columns);
        }
    }
    if (grid->indexOf(titleSpace_) < 0) {
        grid->addWidget(titleSpace_, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

void MessageBox::showEvent(QShowEvent* event) {
    ArrangeLayout();
    QMessageBox::showEvent(event);
    // QMessageBox grows to a long title up to its limit, which on a small screen is the whole
    // screen, frame not counted: kept inside the screen, and placed again.
    const QScreen* shown = screen();
    if (!shown) return;
    const int frame = isWindow() && frameGeometry().width() > width()
                          ? frameGeometry().width() - width()
                          : 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 8;
    const int room = shown->availableGeometry().width() - frame;
    if (width() > room && layout()) {
        setFixedSize(room, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(room)
                                                         : height());
        adjustPosition(parentWidget());
    }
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
