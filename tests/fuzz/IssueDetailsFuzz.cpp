#include "FuzzPlatform.h"

#include "ZipBuilder.h"

#include "core/Json.h"
#include "magazines/FileExtractor.h"
#include "magazines/LocalMagazineManager.h"
#include "magazines/MagazineDownloadManager.h"

#include <QDir>
#include <QDirIterator>

#include <cstdint>

namespace {

const QByteArray& issueArchive()
{
    static const QByteArray bytes = ZipBuilder().file("index.html", "<p>issue</p>").file("pages/1.pdf", "%PDF-1.4").bytes();
    return bytes;
}

// "local.json" and every issue's "data.json" parse, and each listed issue has its folder.
void checkIssueFiles()
{
    FuzzPlatform::checkJsonObject(LocalMagazineManager::file());
    QDirIterator it(MagazineDownloadManager::folder(), {"data.json"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        FuzzPlatform::checkJsonObject(it.next());
    for (const auto& [id, record] : LocalMagazineManager::instance().list().items())
        if (!QDir(MagazineDownloadManager::folder() + '/' + JsonText::qt(id)).exists())
            __builtin_trap();
}

}

// Any issue details after the user asked for issue TV01: the archive and cover they point to are
// served, the download ends, and the stored issue files stay readable and inside the storage folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPlatform& platform = FuzzPlatform::get();
    auto context = platform.freshContext();
    MemoryNetwork& network = platform.network();
    network.answer("/issues/TV01.json", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    network.answer(".zip", issueArchive());
    network.answer(".jpg", "cover");
    LocalMagazineManager::instance().wait({{"issueid", "TV01"}, {"name", "Tarvel Magazine #1"}});
    MagazineDownloadManager::instance().downloadIssue("TV01");
    platform.settle([] { return FileExtractor::instance().busy(); });
    platform.scheduler().advance(1000); // the error alert comes a moment later
    checkIssueFiles();
    platform.checkNothingEscaped();
    return 0;
}
