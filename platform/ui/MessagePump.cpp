#include "ui/MessagePump.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

namespace ui {
namespace {

MessagePump* g_pump = nullptr;

// How many messages one drain dispatches before Qt gets a turn (painting, input).
constexpr int kBatch = 256;

QEvent::Type WakeEventType() {
    static const int kind = QEvent::registerEventType();
    return static_cast<QEvent::Type>(kind);
}

}  // namespace

MessagePump::MessagePump(std::shared_ptr<messages::ThreadQueue> queue) : queue_(std::move(queue)) {
    g_pump = this;
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Drain(); });
    // The pump lives as long as the process (see Initialize), so posting threads may hold it.
    queue_->SetEventLoopHooks(
        [this] {
            // Any thread; postEvent is thread-safe and never waits for the UI thread.
            QCoreApplication::postEvent(this, new QEvent(WakeEventType()));
        },
        [this] { ArmTimer(); });
    if (queue_->HasWork()) {
        Wake();
    }
}

MessagePump::~MessagePump() {
    queue_->SetEventLoopHooks(nullptr, nullptr);
    if (g_pump == this) {
        g_pump = nullptr;
    }
}

void MessagePump::Wake() { QCoreApplication::postEvent(this, new QEvent(WakeEventType())); }

bool MessagePump::event(QEvent* event) {
    if (event->type() == WakeEventType()) {
        Drain();
        return true;
    }
    return QObject::event(event);
}

void MessagePump::Drain() {
    queue_->AcknowledgeWake();
    for (int i = 0; i < kBatch; ++i) {
        MSG msg;
        if (!queue_->Peek(&msg, nullptr, 0, 0, true)) {
            break;
        }
        if (msg.message == WM_QUIT) {
            quitSeen_ = true;
            quitCode_ = static_cast<int>(msg.wParam);
            // Every running loop ends; each modal loop's owner sees QuitSeen.
            for (QEventLoop* loop : loops_) {
                loop->exit(quitCode_);
            }
            break;
        }
        DispatchMessageW(&msg);
    }
    if (queue_->HasWork()) {
        Wake();
    }
    ArmTimer();
}

void MessagePump::ArmTimer() {
    auto due = queue_->NextTimerDue();
    if (!due) {
        timer_.stop();
        return;
    }
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(*due - messages::Clock::now()).count();
    // Round up, so that the timer does not fire a moment before the message timer is due.
    timer_.start(static_cast<int>(std::max<long long>(0, wait + 1)));
}

int MessagePump::RunLoop(QEventLoop& loop) {
    if (quitSeen_) {
        return quitCode_;
    }
    loops_.push_back(&loop);
    const int code = loop.exec();
    loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
    return quitSeen_ ? quitCode_ : code;
}

MessagePump* ThePump() { return g_pump; }

}  // namespace ui
