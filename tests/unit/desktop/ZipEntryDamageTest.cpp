#include "TestFiles.h"
#include "TestPlatform.h"
#include "ZipBuilder.h"

#include "platform/desktop/LibarchiveZipExtractor.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// An archive whose directory is whole but one entry cannot be read back as written.
QByteArray damaged(const std::function<void(QByteArray& zip, qsizetype dataAt)>& damage)
{
    QByteArray zip = ZipBuilder().file("a.txt", QByteArray(50000, 'a') + QByteArray(50000, 'b')).file("b.txt", "b").bytes();
    const qsizetype dataAt = 30 + qFromLittleEndian<quint16>(zip.constData() + 26) + qFromLittleEndian<quint16>(zip.constData() + 28);
    damage(zip, dataAt);
    return zip;
}

}

TEST(ZipEntryDamage, AnEntryWhoseDataCannotBeReadFailsTheExtraction)
{
    struct Case {
        const char* name;
        QByteArray zip;
    };
    const Case cases[] = {
        {"compressed bytes changed", damaged([](QByteArray& zip, qsizetype at) { zip[at + 20] = char(zip[at + 20] ^ 0x5a); })},
        {"a compression method no reader knows", damaged([](QByteArray& zip, qsizetype) {
             zip[8] = 97; // the local header's method
             const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
             zip[central + 10] = 97;
         })},
        {"the second entry's own header overwritten", damaged([](QByteArray& zip, qsizetype) {
             const qsizetype second = zip.indexOf(QByteArray("PK\x03\x04", 4), 4);
             zip.replace(second, 4, "XXXX");
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString file = root.path() + "/demo.zip";
        TestFiles::write(file, c.zip);
        LibarchiveZipExtractor extractor;
        std::optional<bool> ok;
        QString error;
        QObject::connect(&extractor, &ZipExtractor::finished, [&](int, bool done, const QString& why, int) {
            ok = done;
            error = why;
        });
        extractor.extract(file, root.path() + "/demo");
        ASSERT_TRUE(spinUntil([&] { return ok.has_value(); }));
        EXPECT_FALSE(*ok);
        EXPECT_FALSE(error.isEmpty());
    }
}
