// Input as a user gives it, for the QtTest suites: a key as the window system delivers it, and
// an answer typed into the next prompt.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform/qt/input_prompt.h"
#include "tests/qt/when.h"

namespace halvory::testing {

// Presses a key as the window system delivers it: to the window, then to its focused widget.
inline void PressKey(QWidget* window, Qt::Key key,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// Answers the next prompt as a user would: types over the selected default, presses Return.
inline void AnswerPrompt(const QString& answer) {
    WhenModal<qt::InputPrompt>([answer](qt::InputPrompt& prompt) {
        QTest::keyClicks(prompt.AnswerField(), answer);
        QTest::keyClick(prompt.AnswerField(), Qt::Key_Return);
    });
}

}  // namespace halvory::testing
