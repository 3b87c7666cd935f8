/*
 * Writes the fuzzer's bytes to an archive file, unpacks it, then walks the whole sandbox and traps
 * on an entry outside the target folder or on a symbolic link. The sandbox is wiped and rebuilt
 * for each input, so nothing left by one input is blamed on the next.
 */
#include "FuzzPlatform.h"

#include "platform/desktop/LibarchiveZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>

// Any bytes as an archive: extraction ends, and nothing lands outside the target folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPlatform& platform = FuzzPlatform::get();
    const QString sandbox = platform.storage() + "/zip";
    QDir(sandbox).removeRecursively();
    QDir().mkpath(sandbox + "/target");
    QFile archive(sandbox + "/in.zip");
    if (!archive.open(QIODevice::WriteOnly))
        return 0;
    archive.write(reinterpret_cast<const char*>(data), qint64(size));
    archive.close();

    LibarchiveZipExtractor::unpack(archive.fileName(), sandbox + "/target");

    QDirIterator it(sandbox, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString path = entry.absoluteFilePath();
        if (path == archive.fileName() || path == sandbox + "/target")
            continue;
        // The trailing slash matters: a sibling folder named target2 would pass a bare prefix
        // test.
        if (!path.startsWith(sandbox + "/target/") || entry.isSymLink())
            __builtin_trap();
    }
    return 0;
}
