#pragma once

#include <QObject>
#include <QString>

// Tells the user why a page that was showing could not load the next one: "No Internet
// Connection" only when the device has none; any other failure (a missing page, an answer of
// 404, a server that cannot be reached) says so, with a way back and a retry.
class PageLoadError : public QObject {
    Q_OBJECT
public:
    static PageLoadError& instance();

    void report(const QString& address, int code);
    // The message's code: an HTTP status as it is, an engine's code as "error <code>".
    static QString describe(int code);

private:
    void onClosed(int id, int button);

    QString failed_;
    bool listening_ = false;
};
