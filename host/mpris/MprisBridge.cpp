/*
 * Connects the item's automation to MPRIS. Each bus call (press, seek, volume, open) acts on the
 * item's window and then calls SignalChanges. SignalChanges reads a fresh status, compares it with
 * the last one signalled in shown_, and sends one PropertiesChanged holding only what differs.
 * SignalChangesLater defers that comparison to the event loop.
 */
#include "MprisBridge.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "../OpenLocations.h"
#include "platform/files.h"

namespace host::mpris {

Bridge::Bridge(TodayItem& item, QDBusConnection connection)
    : item_(item), connection_(std::move(connection)) {}

TodayItemStatus Bridge::Status() const {
    TodayItemStatus status{};
    // Without the IsWindow check, a destroyed item window would be passed to the automation. A
    // failed read is reset to a zeroed status with entry -1, meaning nothing loaded.
    if (!IsWindow(item_.Window()) || !item_.GetAutomation().status(item_.Window(), &status)) {
        status = TodayItemStatus{};
        status.entry = -1;
    }
    return status;
}

void Bridge::Press(const char* control) {
    if (IsWindow(item_.Window())) {
        item_.GetAutomation().press(item_.Window(), control);
    }
    // Signals even when the window is gone, so the panel drops to Stopped and no track.
    SignalChanges();
}

void Bridge::SeekTo(int ms) {
    if (IsWindow(item_.Window()) && item_.GetAutomation().seek(item_.Window(), ms)) {
        const TodayItemStatus now = Status();
        QDBusMessage seeked = QDBusMessage::createSignal(kObjectPath, kPlayerInterface, "Seeked");
        // MPRIS positions are microseconds, read back after the seek: 1500 ms gives 1500000.
        // Seeked goes out only when the seek succeeded.
        seeked << qlonglong(now.elapsedMs) * 1000;
        connection_.send(seeked);
    }
    SignalChanges();
}

void Bridge::SetVolume(int level) {
    if (IsWindow(item_.Window())) {
        item_.GetAutomation().setVolume(item_.Window(), level);
    }
    SignalChanges();
}

int Bridge::Open(const QStringList& locations, QStringList& problems) {
    std::vector<std::string> given;
    for (const QString& location : locations) {
        given.push_back(location.toStdString());
    }
    std::vector<std::string> left;
    // The returned count and the lines for what was left out become the reply's two arguments.
    const int added = OpenInItem(item_, given, &left);
    for (const std::string& line : left) {
        problems.push_back(QString::fromStdString(line));
    }
    SignalChanges();
    return added;
}

QString Bridge::PlaybackStatus(const TodayItemStatus& status) const {
    switch (status.playState) {
        case 1:
            return "Playing";
        case 2:
            return "Paused";
        // This covers 0 and the zeroed status that a failed read gives.
        default:
            return "Stopped";
    }
}

QString Bridge::TrackId(const TodayItemStatus& status) const {
    // Stopped, or no track number, gives kNoTrack; track 7 gives /org/tovrel/Player/Track/7.
    if (status.playState == 0 || status.trackNumber <= 0) {
        return kNoTrack;
    }
    return QString("/org/tovrel/Player/Track/%1").arg(status.trackNumber);
}

QVariantMap Bridge::Metadata(const TodayItemStatus& status) const {
    QVariantMap map;
    map.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath(TrackId(status))));
    // With nothing loaded, only the trackid is reported.
    if (status.entry < 0) {
        return map;
    }
    const QString title = QString::fromUtf16(status.title);
    const QString artist = QString::fromUtf16(status.artist);
    const QString album = QString::fromUtf16(status.album);
    if (status.durationMs > 0) {
        map.insert("mpris:length", qlonglong(status.durationMs) * 1000);
    }
    if (!title.isEmpty()) {
        map.insert("xesam:title", title);
    }
    if (!artist.isEmpty()) {
        map.insert("xesam:artist", QStringList{artist});
    }
    if (!album.isEmpty()) {
        map.insert("xesam:album", album);
    }
    const std::filesystem::path host = files::ToHostPath(status.path);
    if (!host.empty()) {
        map.insert("xesam:url",
                   QUrl::fromLocalFile(QString::fromStdString(host.string())).toString(QUrl::FullyEncoded));
    }
    return map;
}

void Bridge::SignalChangesLater() {
    // A second report before the loop runs adds nothing. pending_ is cleared before signalling, so
    // reports made during it schedule again.
    if (pending_) {
        return;
    }
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        SignalChanges();
    });
}

void Bridge::SignalChanges() {
    const TodayItemStatus now = Status();
    QVariantMap changed;
    if (now.playState != shown_.playState) {
        changed.insert("PlaybackStatus", PlaybackStatus(now));
        changed.insert("CanPause", now.playState == 1);
        changed.insert("CanSeek", now.playState != 0 && now.durationMs > 0);
    }
    // A change of playState alone also resends Metadata, because the trackid depends on it.
    if (now.trackNumber != shown_.trackNumber || now.entry != shown_.entry ||
        now.durationMs != shown_.durationMs || now.playState != shown_.playState) {
        changed.insert("Metadata", Metadata(now));
    }
    if (now.entryCount != shown_.entryCount) {
        changed.insert("CanPlay", now.entryCount > 0);
        changed.insert("CanGoNext", now.entryCount > 0);
        changed.insert("CanGoPrevious", now.entryCount > 0);
    }
    if (now.volume != shown_.volume) {
        changed.insert("Volume", now.volume / 100.0);
    }
    // Stored before the empty check, so the next call compares against this state either way.
    shown_ = Shown{now.playState, now.trackNumber, now.entry, now.entryCount, now.volume, now.durationMs};
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    // The arguments are the interface name, the changed map and an empty invalidated list.
    signal << QString(kPlayerInterface) << changed << QStringList();
    connection_.send(signal);
}

}  // namespace host::mpris
