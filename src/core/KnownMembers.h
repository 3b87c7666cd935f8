#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringList>

// The members a settings file may hold. A member it does not know is refused, named with the
// nearest known one, so that a typo ("packagekey") is never passed over in silence.
class KnownMembers {
public:
    // False, with error set, when object holds a member not in known; where names the object
    // ("" for the top level).
    static bool check(const Json& object, const QStringList& known, const QString& where, QString& error);
    // The known name closest to name (letter case aside), or "" when none is close enough to be a typo.
    static QString nearest(const QString& name, const QStringList& known);
};
