// org.mpris.MediaPlayer2: who the player is. It cannot be raised or quit from the bus.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace host::mpris {

class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ No)
    Q_PROPERTY(bool CanRaise READ No)
    Q_PROPERTY(bool HasTrackList READ No)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
    explicit RootAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}

    bool No() const { return false; }
    QString Identity() const { return "Tovrel Player"; }
    QString DesktopEntry() const { return "tovrel-today"; }
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {"audio/mpeg", "audio/ogg", "audio/x-wav"}; }

public slots:
    void Raise() {}
    void Quit() {}
};

}  // namespace host::mpris
