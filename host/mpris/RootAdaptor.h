// org.mpris.MediaPlayer2: who the player is; Raise brings the screen's window to the front and
// Quit ends the screen as closing its window does (the item saves what it keeps on the way).
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

#include "platform/ui.h"

namespace host::mpris {

class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ Yes)
    Q_PROPERTY(bool CanRaise READ Yes)
    Q_PROPERTY(bool HasTrackList READ No)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
    explicit RootAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}

    bool No() const { return false; }
    bool Yes() const { return true; }
    QString Identity() const { return "Tovrel Player"; }
    QString DesktopEntry() const { return "tovrel-today"; }
    QStringList SupportedUriSchemes() const { return {"file"}; }
    QStringList SupportedMimeTypes() const {
        return {"audio/mpeg", "audio/ogg", "audio/x-wav", "audio/x-mpegurl", "audio/x-scpls"};
    }

public slots:
    void Raise() { ui::RaiseScreen(); }
    // Posted: the reply goes out before the screen closes.
    void Quit() { PostQuitMessage(0); }
};

}  // namespace host::mpris
