// org.mpris.MediaPlayer2.Player: the transport, the track's metadata, the position and the
// volume. Each method is the tap a user would give the skin (see MprisBridge). Bad arguments
// are handled as the MPRIS specification says: a negative volume is 0, one above 1 is 1; a
// seek before the start goes to the start and one past the end acts as Next; SetPosition with
// another track's id or a position outside the track does nothing. Calls with wrong argument
// types never arrive here: Qt D-Bus answers them with an error.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

#include "MprisBridge.h"

namespace host::mpris {

class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanStep)
    Q_PROPERTY(bool CanGoPrevious READ CanStep)
    Q_PROPERTY(bool CanPlay READ CanStep)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    PlayerAdaptor(Bridge& bridge) : QDBusAbstractAdaptor(&bridge), bridge_(bridge) {}

    QString PlaybackStatus() const;
    double Rate() const { return 1.0; }
    void SetRate(double) {}  // one rate only
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double volume);
    qlonglong Position() const;
    bool CanStep() const;
    bool CanPause() const;
    bool CanSeek() const;
    bool CanControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offsetUs);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs);
    // file:// URIs of songs, folders and playlists: appended, the first played. Others are
    // left out (written to the screen's standard error).
    void OpenUri(const QString& uri);

signals:
    void Seeked(qlonglong positionUs);

private:
    Bridge& bridge_;
};

}  // namespace host::mpris
