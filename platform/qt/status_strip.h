// Picture1: the status strip along the bottom of the window. It keeps its lines and paints
// them from its top left. The text changes every folder of a walk, but the strip repaints on
// a timer, at most every kStripRepaintInterval: a paint per change would cost the walk more than
// the walk itself.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace halvory::qt {

class TextLayouts;

class StatusStrip final : public QWidget {
    Q_OBJECT

public:

    explicit StatusStrip(QWidget* parent);

    void Clear();
    void Print(std::string_view line);
    std::vector<std::string> Lines() const;
    // Line i as painted: what window/strip_text.h keeps of it in the strip's width.
    QString ShownLine(std::size_t i) const;
    // The lines as one text, for assistive technology.
    QString Text() const;
    // The lines are a run's summary: assistive technology is told them once. Other lines are
    // progress, read on request.
    void Announce();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int kInset = 2;  // keeps the text off the window's edges
    void FitToFont();
    void RepaintSoon();
    std::string ShownLine(std::size_t i, TextLayouts& layouts) const;

    // Line strings are reused, so that a clear and a print each folder allocate nothing.
    std::vector<std::string> lines_;
    std::size_t lineCount_ = 0;
    QTimer repaintTimer_;
};

}  // namespace halvory::qt
