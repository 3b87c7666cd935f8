/*
 * Answers the app's id, name and version from public fields, which a test can change at any time.
 */
#pragma once

#include "platform/AppDescriptor.h"

class FakeAppDescriptor : public AppDescriptor {
public:
    QString id() const override { return appId; }
    QString name() const override { return appName; }
    QString version() const override { return appVersion; }

    QString appId = "com.tarvel.mobile.demo";
    QString appName = "Tarvel Demo";
    QString appVersion = "2.3.1";
};
