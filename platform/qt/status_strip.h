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
    static constexpr int kHeight = 17;  // at 96 dots per inch
    static constexpr std::chrono::milliseconds kRepaintInterval{50};

    explicit StatusStrip(QWidget* parent);

    void Clear();
    void Print(std::string_view line);
    std::vector<std::string> Lines() const;
    // The lines as one text, for assistive technology.
    QString Text() const;
    // While a run is busy its lines are progress, read on request; once it is not, each line
    // written (the run's summary) is announced to assistive technology.
    void SetAnnouncing(bool announcing) { announcing_ = announcing; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void RepaintSoon();

    // Line strings are reused, so that a clear and a print each folder allocate nothing.
    std::vector<std::string> lines_;
    std::size_t lineCount_ = 0;
    QTimer repaintTimer_;
    bool announcing_ = true;
};

}  // namespace halvory::qt
