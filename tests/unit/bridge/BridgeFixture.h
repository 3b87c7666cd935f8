#pragma once

#include "TestPlatform.h"

#include "bridge/HTMLView.h"
#include "bridge/WebViewManager.h"
#include "core/DialogCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << '[' << list.join(", ").toStdString() << ']'; }

// A host on the fake web views: 480 dpi (scale 2/3), a 720 x 960 window.
class BridgeFixture : public ::testing::Test {
protected:
    TestPlatform platform;
    WebViewManager& host = WebViewManager::instance();

    static QString appCall(const Json& command)
    {
        return QString(WebViewManager::APPCALL) + QString::fromLatin1(JsonText::dump(command).toBase64());
    }

    HTMLView* page(const Json& viewData)
    {
        views.push_back(std::make_unique<HTMLView>(viewData));
        return views.back().get();
    }

    // A page view on screen whose page has loaded and whose show steps have run.
    FakeWebView* shown(HTMLView* view, const QString& address = "file:///page/index.html")
    {
        view->addedToStage();
        FakeWebView* web = platform.webViews.last();
        web->finish(address);
        platform.scheduler.advance(WebViewManager::UNCOVER_MS);
        return web;
    }

    bool waitOpen() const { return platform.dialogs.openProgress().contains(DialogCodes::WAIT); }

    std::vector<std::unique_ptr<HTMLView>> views;
};
