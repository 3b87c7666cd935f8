#pragma once

#include "core/Json.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class NativeWebView;

// A page screen that the navigators push. It owns one native web view while it is on screen
// and works out from its view data which page to load: the data is either an address (text) or
// a view entry ({"data": "view|parameter" or a remote address, "external": bool}).
class HTMLView : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasBack READ hasBack NOTIFY hasBackChanged)
    Q_PROPERTY(bool showExternal READ showExternal WRITE setShowExternal)
public:
    static constexpr int EXTERNAL_LOAD_END_MS = 1000;

    // A view and its parameter that replace a page view's own (a tapped notification's target).
    struct Target {
        QString view;
        QString param;
    };
    // Takes the pending target, if any, and clears it (WebViewManager::setTargetSource).
    using TargetSource = std::function<std::optional<Target>()>;

    explicit HTMLView(Json viewData, QObject* parent = nullptr);
    ~HTMLView() override;

    // The toolkit put the view on screen: a fresh web view loads the view's address, unless the
    // host holds it (the start page made under the advertisement), which then calls open().
    Q_INVOKABLE void addedToStage();
    // Works out the view's address and loads it in the web view, once.
    void open();
    bool opened() const { return opened_; }
    // Loads address in the web view; the view's own address stays.
    Q_INVOKABLE void load(const QString& address);
    Q_INVOKABLE void back();
    bool getBack() const;
    void create();
    void destroy();
    void locationChangeHandler();
    void errorHandler();

    NativeWebView* web() const { return web_; }
    const Json& viewData() const { return viewData_; }
    QString address() const { return address_; }
    bool hasBack() const { return hasBack_; }
    bool showExternal() const { return showExternal_; }
    void setShowExternal(bool on) { showExternal_ = on; }

signals:
    void hasBackChanged();

private:
    void workOutAddress();
    void refreshBack();

    Json viewData_;
    QString address_;
    bool showExternal_ = false;
    bool hasBack_ = false;
    bool opened_ = false;
    QString reported_; // the address of the web view's last location report
    QPointer<NativeWebView> web_;
};
