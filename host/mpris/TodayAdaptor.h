// org.tovrel.Today: what a second start of the screen on the same player folder asks of the
// running one. Open takes the songs it was given (absolute paths or URIs) and answers how many
// were appended and what was left out; the caller then raises the window through the MPRIS
// root interface.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

#include "MprisBridge.h"

namespace host::mpris {

class TodayAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tovrel.Today")

public:
    explicit TodayAdaptor(Bridge& bridge) : QDBusAbstractAdaptor(&bridge), bridge_(bridge) {}

public slots:
    int Open(const QStringList& locations, QStringList& problems) {
        return bridge_.Open(locations, problems);
    }

private:
    Bridge& bridge_;
};

}  // namespace host::mpris
