/*
 * Builds the HTTP Basic header afresh from Configuration on each call: id 7 and identifier "abc"
 * encode "7:abc" as "NzphYmM=".
 */
#include "core/BaseManager.h"

#include "core/Configuration.h"

QPair<QByteArray, QByteArray> BaseManager::getAuthHeader()
{
    const Configuration& c = Configuration::instance();
    const QByteArray credentials = QByteArray::number(c.id()) + ':' + c.identifier().toUtf8();
    return {"Authorization", "Basic " + credentials.toBase64()};
}
