/*
 * Takes the main view from the advertisement to the tabs, and works out the action button for the
 * page shown and the highlight colour from the configured style. The tabs are made by
 * enterNormal(), either early through prepareStart() or when setState() turns to "normal"; a
 * changed tab list replaces them later. Taps end in the tab navigator or the side menu, and
 * nothing that needs tabs happens before they exist.
 */
#include "shell/MainView.h"

#include "bridge/WebViewManager.h"
#include "platform/AppContext.h"
#include "core/Configuration.h"
#include "core/EnvironmentData.h"
#include "shell/TarvelAppTabbedNavigator.h"
#include "shell/TarvelAppViewNavigator.h"
#include "shell/ViewKinds.h"
#include "shell/ViewManager.h"
#include "templates/HTMLManager.h"

#include <QMetaObject>
#include <QRegularExpression>
#include <QUrl>

MainView::MainView()
{
    auto& environment = EnvironmentData::instance();
    environment.setMainView(this);
    // A request that comes before the tabs exist is dropped, not kept for later.
    connect(&environment, &EnvironmentData::selectTabRequested, this, [this](int index) {
        if (tabs_)
            tabs_->select(index);
    });
    connect(&Configuration::instance(), &Configuration::styleChanged, this, &MainView::readHighlight);
    // Tabs handed out after the advertisement has gone replace the (empty) ones shown.
    connect(&ViewManager::instance(), &ViewManager::mainviewsChanged, this, [this] {
        // Without tabs nothing needs replacing: enterNormal() reads the list when it makes them.
        if (!tabs_)
            return;
        // Deletion waits for the event loop, but the pointer must be cleared now, since
        // enterNormal() makes tabs only when there are none.
        tabs_->deleteLater();
        tabs_ = nullptr;
        enterNormal();
        tabs_->select(EnvironmentData::instance().startIndex());
        emit stateChanged();
    });
    readHighlight();
}

MainView& MainView::instance() { return AppContext::current().get<MainView>(); }

void MainView::setState(const QString& state)
{
    // Unknown state names are ignored, as is the present state, so listeners hear of real changes
    // only.
    if (state == state_ || (state != AD && state != NORMAL))
        return;
    state_ = state;
    // The tabs come before the signal because tabbedNavigator shares stateChanged: a listener
    // reading it then must find the new navigator.
    if (state_ == NORMAL)
        enterNormal();
    emit stateChanged();
    // After the skins have drawn the bars: the held page takes its place between them.
    if (state_ == NORMAL)
        WebViewManager::instance().release();
}

void MainView::prepareStart()
{
    if (state_ != AD || tabs_ || ViewManager::instance().mainviews().isEmpty())
        return;
    // The hold has to be in place before select(), which brings the start tab's view on screen and
    // so calls its addedToStage().
    WebViewManager::instance().hold();
    enterNormal();
    tabs_->select(EnvironmentData::instance().startIndex());
    emit stateChanged(); // the tab navigator: the bars are made, unseen, and give the page its place
}

void MainView::enterNormal()
{
    // Tabs already made by prepareStart() are kept, with the view they show.
    if (!tabs_)
        tabs_ = new TarvelAppTabbedNavigator(ViewManager::instance().mainviews(), this);
    EnvironmentData::instance().setTabbedNavigator(tabs_);
    WebViewManager::instance().updateViewport();
}

QString MainView::pageName(const QString& address)
{
    // A view address ("index.html?" + base64 of {"view", "data"}) names its view in the query,
    // whose base64 may itself hold a "/".
    static const QString marker = "index.html?";
    // The marker counts only at the start or right after a "/", so "myindex.html?x" is treated as
    // a plain address. For example, "app/index.html?eyJ2aWV3IjoibmV3cyJ9#top" loses "#top",
    // decodes to {"view":"news"} and gives "news".
    const int at = address.indexOf(marker);
    if (at < 0 || (at > 0 && address[at - 1] != '/'))
        return address.section('/', -1);
    const QString query = address.mid(at + marker.size()).section('#', 0, 0);
    // Percent escapes are undone first, as "%3D" stands for the padding "=". Text that is not
    // base64 or not JSON, or that has no view, falls back to the last piece of the address.
    const auto decoded = QByteArray::fromBase64Encoding(QUrl::fromPercentEncoding(query.toLatin1()).toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    const auto json = decoded ? JsonText::parse(*decoded) : std::nullopt;
    return json ? JsonText::string(*json, "view", address.section('/', -1)) : address.section('/', -1);
}

void MainView::checkHomeButton(const QString& address)
{
    if (address.isEmpty())
        return;
    const QString piece = pageName(address);
    QString button;
    // The home and user pages get no button, and the news feed gets home whatever the history. Any
    // other page gets back if the web view has history, and home if it has none or there is no web
    // view.
    if (piece == HTMLManager::HOME || piece == HTMLManager::USER) {
        button.clear();
    } else if (piece == HTMLManager::NEWSFEED) {
        button = HOME;
    } else {
        NativeWebView* web = WebViewManager::instance().web();
        button = web && web->canGoBack() ? BACK : HOME;
    }
    if (button == actionButton_)
        return;
    actionButton_ = button;
    emit actionButtonChanged();
}

void MainView::tapActionButtons(double x)
{
    // The reach is inclusive: x = 100 counts, 100.5 does not. Back is called by name on the active
    // view, so a view without such a method, like Blind, does not react.
    if (actionButton_.isEmpty() || x > TAP_REACH || !tabs_)
        return;
    if (actionButton_ == HOME) {
        goHome();
        return;
    }
    // Back always means the web history of the page on screen.
    if (TarvelAppViewNavigator* tab = tabs_->selected())
        if (QObject* view = tab->activeView())
            QMetaObject::invokeMethod(view, "back");
}

void MainView::goHome()
{
    if (!tabs_ || !tabs_->last())
        return;
    // The batch delays the on-screen report until both steps are done. Replacing comes first so
    // that select() finds the side-menu stack filled and ready() does not push the tab's first
    // view.
    TarvelAppTabbedNavigator::Batch batch(*tabs_);
    tabs_->last()->replace(ViewKinds::HTML_VIEW, Json{{"data", HTMLManager::HOME}, {"external", false}});
    tabs_->select(tabs_->lastIndex());
}

void MainView::tapNavigationArea(double x)
{
    const Json& sub = ViewManager::instance().sub();
    if (x <= TAP_REACH && sub.is_array() && !sub.empty())
        EnvironmentData::instance().toggleSubnavi();
}

void MainView::readHighlight()
{
    // "#RRGGBB" or "0xRRGGBB" text in the template's colours, or the number itself.
    const Json& style = Configuration::instance().style();
    QString value = DEFAULT_HIGHLIGHT;
    if (style.is_object() && style.contains("menuHighlight") && style["menuHighlight"].is_number_unsigned()) {
        // Only the low 24 bits are used, padded to six digits: 32195 is hex 7dc3 and becomes
        // "#007dc3".
        value = QString("#%1").arg(style["menuHighlight"].get<quint32>() & 0xFFFFFF, 6, 16, QChar('0'));
    } else {
        static const QRegularExpression hex("^(#|0x)([0-9a-f]{6})$", QRegularExpression::CaseInsensitiveOption);
        // "0x007DC3" becomes "#007dc3"; one lower-case form lets the comparison below see equal
        // colours as equal. Text of another shape leaves the default.
        const auto match = hex.match(JsonText::string(style, "menuHighlight").trimmed());
        if (match.hasMatch())
            value = "#" + match.captured(2).toLower();
    }
    if (value == menuHighlight_)
        return;
    menuHighlight_ = value;
    emit menuHighlightChanged();
}
