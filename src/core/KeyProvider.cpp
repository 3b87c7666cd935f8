/*
 * Reads each value from the application descriptor at every call and keeps no copy of its own.
 */
#include "core/KeyProvider.h"

#include "platform/AppDescriptor.h"

QString KeyProvider::appid() { return AppDescriptor::instance().id(); }
QString KeyProvider::appname() { return AppDescriptor::instance().name(); }
QString KeyProvider::appversion() { return AppDescriptor::instance().version(); }
QString KeyProvider::majorAppVersion() { return appversion().section('.', 0, 0); }
