#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A storage folder and the settings of one app under test, pointed at a demo server. With page
// calls, the app's entry page sends those app-calls once per run when the home view shows, so
// a fault can meet an answer that only a page's request asks for (an issue, a login).
class AppStorage {
public:
    explicit AppStorage(const QString& origin, const Json& pageCalls = nullptr, const QString& storage = {});

    QString path() const { return storage_; }
    QStringList arguments(double runFor) const; // a headless run
    QStringList windowArguments() const;        // the folders and settings alone
    void pointAt(const QString& origin); // the same storage, another server

private:
    QTemporaryDir work_;
    QString storage_;
    QString settings_;
    QString install_; // empty: the shipped bundle
};
