// The second start's side of the handover: find the screen that holds the player folder on
// the session bus, give it the songs, raise its window.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "Mpris.h"
#include "MprisBridge.h"

namespace host {

bool SessionBusAnnounced();

namespace {

// The bus name of the screen run by `holder`: its instance name, or the plain one when that
// process owns it.
QString ServiceOf(QDBusConnection& bus, long holder) {
    QDBusConnectionInterface* names = bus.interface();
    if (names == nullptr) {
        return {};
    }
    const QString instance = mpris::InstanceServiceName(holder);
    if (names->isServiceRegistered(instance).value()) {
        return instance;
    }
    const QDBusReply<uint> owner = names->servicePid(mpris::kServiceName);
    return owner.isValid() && long(owner.value()) == holder ? QString(mpris::kServiceName) : QString();
}

}  // namespace

bool HandToRunningScreen(long holder, const std::vector<std::string>& locations) {
    if (holder <= 0 || !SessionBusAnnounced()) {
        return false;
    }
    static int argc = 1;
    static char name[] = "tovrel-today";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    const QString service = ServiceOf(bus, holder);
    if (service.isEmpty()) {
        return false;
    }
    if (!locations.empty()) {
        QStringList given;
        for (const std::string& location : locations) {
            given.push_back(QString::fromStdString(location));
        }
        QDBusMessage open =
            QDBusMessage::createMethodCall(service, mpris::kObjectPath, mpris::kTodayInterface, "Open");
        open << given;
        QDBusMessage reply;
        // A screen that has just started takes songs once its player has (-1 until then).
        for (int tries = 0; tries < 50; ++tries) {
            // Walking big folders takes the running screen a while.
            reply = bus.call(open, QDBus::Block, 120000);
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2 ||
                reply.arguments().at(0).toInt() >= 0) {
                break;
            }
            usleep(200 * 1000);
        }
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2 ||
            reply.arguments().at(0).toInt() < 0) {
            std::fprintf(
                stderr, "tovrel-today: the screen already running (process %ld) did not take the songs: %s\n",
                holder,
                (reply.type() == QDBusMessage::ReplyMessage
                     ? QString("its player takes none, or has not started")
                     : reply.errorMessage())
                    .toUtf8()
                    .constData());
            return false;
        }
        for (const QString& line : reply.arguments().at(1).toStringList()) {
            std::fprintf(stderr, "tovrel-today: %s\n", line.toUtf8().constData());
        }
        std::printf("tovrel-today: %d song(s) added to the screen already running on this player folder\n",
                    reply.arguments().at(0).toInt());
    }
    const QDBusMessage raise =
        QDBusMessage::createMethodCall(service, mpris::kObjectPath, mpris::kRootInterface, "Raise");
    bus.call(raise, QDBus::Block, 10000);
    return true;
}

}  // namespace host
