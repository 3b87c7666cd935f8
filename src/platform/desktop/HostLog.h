#pragma once

#include <QString>
#include <QStringList>

// What the desktop host writes on stderr: the subsystems' warnings, their debug output for the
// categories named by --log (QT_LOGGING_RULES still has the last word), and none of Qt
// WebEngine's start-up noise or the pages' console unless asked for ("qt", "js").
class HostLog {
public:
    // The names --log takes: a subsystem ("package" or "tarvel.package"), "js", "qt" or "all".
    // Gives the short form, or "" for a name it does not know.
    static QString normalized(const QString& name);
    static QString knownNames();
    // Before Qt WebEngine starts, which reads its Chromium flags once.
    static void install(const QStringList& asked);
};
