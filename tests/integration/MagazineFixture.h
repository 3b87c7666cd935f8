#pragma once

#include "DemoServerProcess.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "UnzipExtractor.h"

#include "bridge/HTMLView.h"
#include "core/LanguageManager.h"
#include "magazines/LocalMagazineManager.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

#include <memory>
#include <set>

// The magazine road against the demo server: a newsstand page on screen (one step into its
// history), the app's folders in a temporary tree and unzip doing the extraction.
class MagazineFixture : public ::testing::Test {
protected:
    // dataFolder: the demo server's data; its sample data by default.
    explicit MagazineFixture(const QString& dataFolder = {}, const QStringList& serverArguments = {})
        : server(dataFolder, serverArguments)
    {
        platform.useServer(server.origin());
        platform.context.provide<ZipExtractor>(std::unique_ptr<ZipExtractor>(&zip));
        // The shipped texts, with the download notes told apart.
        Json texts = LanguageManager::instance().data();
        texts["en"].update(Json{{"downloadMusic", "music text"}, {"downloadRingtone", "ringtone text"}, {"downloadImage", "image text"}});
        LanguageManager::instance().setData(texts);
        page->addedToStage();
        web = platform.webViews.last();
        web->finish("file:///html/index.html?newsstand");
        platform.scheduler.advance(1000);
        web->history = {"file:///html/index.html?newsstand", "file:///html/index.html?issue"};
        platform.dialogs.events.clear();
    }

    QString magazines() const { return platform.folders.storage() + "/magazines"; }
    QString issueFolder(const QString& id) const { return magazines() + '/' + id; }
    bool wentBack() const { return web->history.size() == 1; }

    // Every entry under folder, relative, folders ending in "/".
    static std::set<QString> entries(const QString& folder)
    {
        std::set<QString> out;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out.insert(QDir(folder).relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : ""));
        }
        return out;
    }

    QByteArray served(const QString& relative) const { return TestFiles::read(TestFiles::sourcePath("server/data/" + relative)); }

    // The server outlives the platform, whose network connections close first: a server that
    // stops with idle connections open waits out their keep-alive time.
    DemoServerProcess server;
    TestPlatform platform;
    UnzipExtractor& zip = *new UnzipExtractor;
    std::unique_ptr<HTMLView> page = std::make_unique<HTMLView>(Json("newsstand"));
    FakeWebView* web = nullptr;
};
