// Joins the UI thread's message queue to Qt's event loop: a post from any thread wakes the loop
// with one Qt event per drain; a single precise Qt timer follows the earliest message timer.
// Nested Qt loops (modal dialogs, message boxes) dispatch messages the same way. UI thread only.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

#include "messages/ThreadQueue.h"

namespace ui {

class MessagePump : public QObject {
public:
    explicit MessagePump(std::shared_ptr<messages::ThreadQueue> queue);
    ~MessagePump() override;

    // Runs a Qt loop until its owner exits it or WM_QUIT arrives; returns the quit code, or
    // the code the loop was exited with.
    int RunLoop(QEventLoop& loop);
    bool QuitSeen() const { return quitSeen_; }
    int QuitCode() const { return quitCode_; }

    bool event(QEvent* event) override;

private:
    void Drain();
    void ArmTimer();
    void Wake();

    std::shared_ptr<messages::ThreadQueue> queue_;
    QTimer timer_;
    std::vector<QEventLoop*> loops_;
    bool quitSeen_ = false;
    int quitCode_ = 0;
};

MessagePump* ThePump();

}  // namespace ui
