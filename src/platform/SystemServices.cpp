/*
 * Resolves the system adapter and screens outgoing addresses before the adapter's handOver gets
 * them.
 */
#include "platform/SystemServices.h"

#include "core/AppContext.h"
#include "core/ExternalAddress.h"

SystemServices& SystemServices::instance() { return AppContext::current().get<SystemServices>(); }

bool SystemServices::openExternal(const QString& address)
{
    const QUrl url = ExternalAddress::checked(address);
    // An empty URL means refused, so handOver is not reached.
    if (url.isEmpty())
        return false;
    handOver(url);
    return true;
}
