/*
 * Picks an accessible interface by an object's run-time type and registers that choice with Qt
 * behind a once flag, so repeated calls, such as the one in the AnswerField constructor, add no
 * second factory.
 */
#include "platform/qt/accessible_factory.h"

#include <QAccessible>
#include <mutex>

#include "platform/qt/answer_field.h"
#include "platform/qt/result_list_accessible.h"
#include "platform/qt/result_list_widget.h"
#include "platform/qt/status_strip.h"
#include "platform/qt/status_strip_accessible.h"

namespace halvory::qt {

namespace {

QAccessibleInterface* Interface(const QString& /*className*/, QObject* object) {
    if (auto* list = qobject_cast<ResultListWidget*>(object)) return new ResultListAccessible(list);
    if (auto* field = qobject_cast<AnswerField*>(object)) return new AnswerFieldAccessible(field);
    if (auto* strip = qobject_cast<StatusStrip*>(object)) return new StatusStripAccessible(strip);
    // Null leaves the object to whichever other factory Qt asks.
    return nullptr;
}

}  // namespace

void InstallAccessibleFactory() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(Interface); });
}

}  // namespace halvory::qt
