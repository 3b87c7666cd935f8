#pragma once

#include <QWebEngineUrlRequestInterceptor>

// The request policy of a served page's own profile, where a header policy cannot reach (a
// file has no headers): the page loads files of its folder and nothing else, so it can neither
// read the app's files nor send anything anywhere. Leaving the page is the web view's decision.
class ServedRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    ServedRequestFilter(QString folder, QObject* parent);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QString folder_;
};
