#include "Mpris.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "../ItemEvents.h"
#include "MprisBridge.h"
#include "PlayerAdaptor.h"
#include "RootAdaptor.h"
#include "TodayAdaptor.h"

namespace host {
namespace {

class MprisService final : public Mpris {
public:
    MprisService(TodayItem& item, QDBusConnection connection) : connection_(connection) {
        bridge_ = std::make_unique<mpris::Bridge>(item, connection);
        // Owned by the bridge (Qt parents).
        new mpris::RootAdaptor(bridge_.get());
        new mpris::PlayerAdaptor(*bridge_);
        new mpris::TodayAdaptor(*bridge_);
    }

    ~MprisService() override {
        connection_.unregisterObject(mpris::kObjectPath);
        connection_.unregisterService(service_);
    }

    bool Register(std::string& error) {
        if (!connection_.registerObject(mpris::kObjectPath, bridge_.get(), QDBusConnection::ExportAdaptors)) {
            error = "cannot offer " + std::string(mpris::kObjectPath) + " on the session bus";
            return false;
        }
        // A second screen (on another player folder) takes the name MPRIS gives further
        // instances; a second start finds either by the process that holds the folder.
        service_ = mpris::kServiceName;
        if (!connection_.registerService(service_)) {
            service_ = mpris::InstanceServiceName(static_cast<long>(QCoreApplication::applicationPid()));
            if (!connection_.registerService(service_)) {
                error = service_.toStdString() + " is taken on the session bus";
                connection_.unregisterObject(mpris::kObjectPath);
                return false;
            }
        }
        return true;
    }

    void Poll() override { bridge_->SignalChanges(); }
    void Heard() { bridge_->SignalChangesLater(); }

private:
    QDBusConnection connection_;
    QString service_;
    std::unique_ptr<mpris::Bridge> bridge_;
};

}  // namespace

// Only a bus that is there: without an address the bus library would try to start one.
bool SessionBusAnnounced() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != 0) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime != nullptr && *runtime != 0 &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

std::unique_ptr<Mpris> Mpris::Start(TodayItem& item, ItemEvents& events) {
    if (!SessionBusAnnounced()) {
        std::fprintf(stderr,
                     "tovrel-today: no session bus; media keys and desktop player controls are off\n");
        return nullptr;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr,
                     "tovrel-today: no session bus; media keys and desktop player controls are off\n");
        return nullptr;
    }
    auto service = std::make_unique<MprisService>(item, bus);
    std::string error;
    if (!service->Register(error)) {
        std::fprintf(stderr, "tovrel-today: %s; media keys and desktop player controls are off\n",
                     error.c_str());
        return nullptr;
    }
    MprisService* raw = service.get();
    // The item reports from inside its own handling: the signals go out from the event loop.
    events.Subscribe([raw](const TodayItemEvent&) { raw->Heard(); });
    service->Poll();
    return service;
}

}  // namespace host
