#include "QmlWindow.h"
#include "TestPlatform.h"

#include "bridge/WebViewManager.h"
#include "shell/TarvelAppTabbedNavigator.h"
#include "shell/TarvelAppViewNavigator.h"
#include "shell/ViewKinds.h"

#include <gtest/gtest.h>

// Every tab of the bar is drawn with room to be tapped, however many there are: five take 20 %
// of the bar each, as configured, and more share it, so a sixth can still be reached.
TEST(TabBar, EveryTabCanBeTappedWhateverTheirNumber)
{
    for (const int count : {3, 5, 6, 8}) {
        SCOPED_TRACE(count);
        TestPlatform platform;
        QList<TarvelAppViewNavigator*> navigators;
        for (int i = 0; i <= count; ++i) // the side-menu navigator last
            navigators << new TarvelAppViewNavigator(QString("Tab %1").arg(i), "", ViewKinds::BLIND, Json());
        TarvelAppTabbedNavigator tabs(navigators);
        for (TarvelAppViewNavigator* navigator : navigators)
            navigator->setParent(&tabs);
        tabs.select(count);

        QmlWindow ui;
        QString error;
        QQuickItem* bar = ui.load("TarvelAppButtonBar.qml", {{"tabbed", QVariant::fromValue(static_cast<QObject*>(&tabs))}}, error);
        ASSERT_TRUE(bar) << error.toStdString();
        bar->setSize({360, 56});
        ui.draw();
        EXPECT_DOUBLE_EQ(WebViewManager::instance().tabbarHeight(), 56 * WebViewManager::instance().scale());

        const double width = 360 * std::min(0.2, 1.0 / count);
        for (int i = 0; i < count; ++i) {
            QQuickItem* tab = ui.shown("tab:" + QString::number(i));
            ASSERT_TRUE(tab) << "tab " << i << " is not drawn";
            EXPECT_EQ(tab->property("text").toString(), QString("Tab %1").arg(i));
            EXPECT_DOUBLE_EQ(tab->width(), width);
            EXPECT_TRUE(QRectF(0, 0, 360, 56).contains(QmlWindow::onScreen(tab))) << "tab " << i << " leaves the bar";
        }
        EXPECT_FALSE(ui.shown("tab:" + QString::number(count))) << "the side-menu navigator's tab is drawn";

        ui.tap(ui.shown("tab:" + QString::number(count - 1)));
        EXPECT_EQ(tabs.selectedIndex(), count - 1);
    }
}
