#include "modal_answer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace bordereau::test {

void when_modal(std::function<void(QWidget*)> answer) {
    // A modal dialog blocks in its own event loop: a timer polls from inside it.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start();
}

} // namespace bordereau::test
