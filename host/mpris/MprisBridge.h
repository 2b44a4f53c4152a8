// What both MPRIS interfaces share: the item's automation, the state last signalled, and the
// PropertiesChanged and Seeked signals. UI thread only.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "../TodayItem.h"

namespace host::mpris {

inline constexpr const char* kServiceName = "org.mpris.MediaPlayer2.tovrel";
inline constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
inline constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
inline constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
inline constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// The name a screen takes when kServiceName is another's.
inline QString InstanceServiceName(long pid) { return QString("%1.instance%2").arg(kServiceName).arg(pid); }
// The screen's own interface at kObjectPath: songs handed over by a second start.
inline constexpr const char* kTodayInterface = "org.tovrel.Today";

// The object registered at kObjectPath; the two adaptors are its children.
class Bridge : public QObject {
    Q_OBJECT
public:
    Bridge(TodayItem& item, QDBusConnection connection);

    TodayItemStatus Status() const;
    // A tap on the named control; then signals what changed.
    void Press(const char* control);
    // As a drag of the position control; then signals Seeked.
    void SeekTo(int ms);
    void SetVolume(int level);
    // Songs for the item's current playlist (absolute paths or URIs), the first played; returns
    // how many were appended (-1: the item takes none) and what was left out, in `problems`.
    int Open(const QStringList& locations, QStringList& problems);

    QString PlaybackStatus(const TodayItemStatus& status) const;
    QVariantMap Metadata(const TodayItemStatus& status) const;
    QString TrackId(const TodayItemStatus& status) const;

    // Compares the state with what was last signalled and sends PropertiesChanged for the
    // difference (later, from the event loop, when `deferred`).
    void SignalChanges();
    void SignalChangesLater();

private:
    struct Shown {
        int playState = -1;
        int trackNumber = -1;
        int entry = -2;
        int entryCount = -1;
        int volume = -1;
        int durationMs = -1;
    };

    TodayItem& item_;
    QDBusConnection connection_;
    Shown shown_;
    bool pending_ = false;
};

}  // namespace host::mpris
