#pragma once

#include <QByteArray>
#include <QPair>

// The base of the network managers: the header that identifies the app to its servers.
class BaseManager {
public:
    // "Authorization": "Basic " + base64(id + ":" + identifier) of Configuration.
    static QPair<QByteArray, QByteArray> getAuthHeader();
};
