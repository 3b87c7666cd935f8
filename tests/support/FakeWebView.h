#pragma once

#include "platform/NativeWebView.h"

#include <QStringList>

// A web view without a page: records what it is asked to do; tests play the page's part with
// navigate(), finish() and fail().
class FakeWebView : public NativeWebView {
    Q_OBJECT
public:
    explicit FakeWebView(Settings settings) : settings(settings) {}

    void setViewPort(const QRect& pixels) override;
    QRect viewPort() const override { return rect; }
    void setConcealed(bool on) override { concealed = on; }
    void load(const QString& address) override;
    void reload() override;
    void stop() override;
    void back() override;
    bool canGoBack() const override { return history.size() > 1; }
    QString location() const override { return history.isEmpty() ? QString() : history.last(); }
    void runJavaScript(const QString& script) override;
    void dispose() override { disposed = true; }

    // The page (or a user's tap) navigates: asks the listeners first; true when it went ahead,
    // which commits the address and reports the change and the load's end. redirect: a server
    // answered the page's navigation with a redirect to address.
    bool navigate(const QString& address, bool mainFrame = true, bool redirect = false);
    // A load that is under way: the address showing and the end of the load.
    void finish(const QString& address);
    void fail(int code);

    Settings settings;
    QRect rect{0, 0, 0, 0};
    bool disposed = false;
    bool concealed = false;
    int stops = 0;
    int reloads = 0;
    QStringList loads;   // every load() asked for
    QStringList history; // committed addresses, oldest first
    QStringList scripts;
    QList<QRect> placements;
};
