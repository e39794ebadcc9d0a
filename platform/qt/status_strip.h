// Picture1: the status strip along the bottom of the window. It keeps its lines and paints
// them from its top left. The text changes every folder of a walk, but the strip repaints on
// a timer, at most every kRepaintInterval: a paint per change would cost the walk more than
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

class StatusStrip final : public QWidget {
    Q_OBJECT

public:
    // At 96 dots per inch (Qt scales its pixels with the display), or one line of the
    // strip's font where that is higher, so that no letter is ever cut.
    static constexpr int kHeight = 17;
    static constexpr std::chrono::milliseconds kRepaintInterval{50};

    explicit StatusStrip(QWidget* parent);

    void Clear();
    void Print(std::string_view line);
    std::vector<std::string> Lines() const;
    // Line i as painted: elided in the middle where it is wider than the strip.
    QString ShownLine(std::size_t i) const;
    // The lines as one text, for assistive technology.
    QString Text() const;
    // While a run is busy its lines are progress, read on request; once it is not, each line
    // written (the run's summary) is announced to assistive technology.
    void SetAnnouncing(bool announcing) { announcing_ = announcing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int kInset = 2;  // keeps the text off the window's edges
    void FitToFont();
    void RepaintSoon();

    // Line strings are reused, so that a clear and a print each folder allocate nothing.
    std::vector<std::string> lines_;
    std::size_t lineCount_ = 0;
    QTimer repaintTimer_;
    bool announcing_ = true;
};

}  // namespace halvory::qt
