/*
 * Small folder trees are written to a temporary directory, tidied, and compared with the tree that
 * should result. The document has to end up at the top as magazine.pdf, with no file lost on the
 * way, and the macOS resource folder has to disappear. The call returns a text that is empty on
 * success, which is how a failed rename becomes visible.
 */
#include "TestFiles.h"

#include "magazines/IssueFolderTidier.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(IssueFolderTidier, PutsTheDocumentAtTheTopUnderOneName)
{
    struct Case {
        const char* name;
        std::map<QString, QByteArray> before;
        std::map<QString, QByteArray> after;
    };
    // When a name is taken, the file that moves up gives way: with magazine.pdf at the top,
    // Issue/inner.pdf becomes "magazine (1).pdf". A PDF two levels down, as in extras/deep, does
    // not make its outer folder move.
    const std::vector<Case> cases = {
        {"a folder holding a PDF of another name, and the macOS resource folder",
            {{"Issue 1/Tarvel 1.pdf", "doc"}, {"__MACOSX/Issue 1/._Tarvel 1.pdf", "fork"}},
            {{"magazine.pdf", "doc"}}},
        {"a PDF of another name at the top", {{"tarvel-02.pdf", "doc"}, {"notes.txt", "n"}},
            {{"magazine.pdf", "doc"}, {"notes.txt", "n"}}},
        {"an extension in capitals is not a PDF", {{"TARVEL.PDF", "doc"}}, {{"TARVEL.PDF", "doc"}}},
        {"the document already has its name", {{"magazine.pdf", "doc"}}, {{"magazine.pdf", "doc"}}},
        {"a folder without a PDF directly inside stays", {{"extras/deep/other.pdf", "x"}, {"magazine.pdf", "doc"}},
            {{"extras/deep/other.pdf", "x"}, {"magazine.pdf", "doc"}}},
        {"moving up onto a taken name keeps both files", {{"magazine.pdf", "top"}, {"Issue/inner.pdf", "inner"}},
            {{"magazine.pdf", "top"}, {"magazine (1).pdf", "inner"}}},
        {"the folder's other entries move up with it", {{"Issue/a.pdf", "doc"}, {"Issue/img/p1.jpg", "j"}},
            {{"magazine.pdf", "doc"}, {"img/p1.jpg", "j"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (const auto& [path, bytes] : c.before)
            TestFiles::write(dir.path() + '/' + path, bytes);
        EXPECT_EQ(IssueFolderTidier::tidy(dir.path()), QString());
        // The whole tree is compared, so a file left behind or lost fails the case as surely as a
        // wrong name.
        EXPECT_EQ(TestFiles::tree(dir.path()), c.after);
        // The map pairs paths with bytes and may not show an empty folder, so this one is looked
        // for separately.
        EXPECT_FALSE(QDir(dir.path() + "/__MACOSX").exists());
    }
}

// An archive may hold a folder where the document belongs: the rename cannot happen, and tidy
// says so instead of leaving an issue without its document.
TEST(IssueFolderTidier, ARenameThatFailsIsReported)
{
    QTemporaryDir dir;
    // Writing a file below this path makes magazine.pdf a folder, which then stands in the way of
    // issue.pdf.
    TestFiles::write(dir.path() + "/magazine.pdf/inside.txt", "not a document");
    TestFiles::write(dir.path() + "/issue.pdf", "doc");
    EXPECT_FALSE(IssueFolderTidier::tidy(dir.path()).isEmpty());
}

TEST(IssueFolderTidier, RenamesOnlyTheFirstOfSeveralPdfs)
{
    QTemporaryDir dir;
    TestFiles::write(dir.path() + "/a.pdf", "a");
    TestFiles::write(dir.path() + "/b.pdf", "b");
    IssueFolderTidier::tidy(dir.path());
    const auto after = TestFiles::tree(dir.path());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after.count("magazine.pdf"));
    // Which PDF counts as the first is left open; exactly one of the two must keep its own name.
    EXPECT_TRUE(after.count("a.pdf") + after.count("b.pdf") == 1);
}
