// List1: a single-column list view of the result lines, set up to stay fast with millions of
// rows: rows of one height, laid out in batches, no horizontal extent (a line wider than the
// list is cut at its right edge).
#pragma once

#include <QListView>
#include <chrono>

namespace halvory::qt {

class ResultListView final : public QListView {
    Q_OBJECT

public:
    explicit ResultListView(QWidget* parent);

    // Shows the last line, also once the batched layout has reached it.
    void ScrollToEnd();
    // Time spent laying out rows since the last call: the view lays out every row again after
    // each change, in batches on its timers.
    std::chrono::nanoseconds TakeLayoutTime();

protected:
    void timerEvent(QTimerEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Set by ScrollToEnd, until the user scrolls elsewhere: each layout step that grows the
    // scroll range keeps the view at its end.
    bool followEnd_ = false;
    bool scrollingToEnd_ = false;
    std::chrono::nanoseconds layoutTime_{0};
};

}  // namespace halvory::qt
