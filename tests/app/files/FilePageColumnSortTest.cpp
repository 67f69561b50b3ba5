// Sorting the file page's list by clicking its column headers, in the real
// main window, offscreen, over a simulated phone whose Download folder holds
// files of different names, sizes, kinds and dates. The clicks are mouse
// events given to the window at the header's place, so whatever lies over
// the header or handles its mouse takes part as it does for a user.
#include "FilePageTestSupport.h"

#include "Views/ZVOutlineView.h"
#include "Views/ZVTableColumn.h"
#include "files/ZVFileViewController.h"

#include <QHeaderView>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using FilePage = ::ZVFileViewController;

namespace {

class FilePageColumnSortTest : public filepagetest::FilePageFixture
{
protected:
    void SetUp() override
    {
        FilePageFixture::SetUp();
        // name, size, modified (days ago)
        const struct
        {
            const char *name;
            int size;
            int age;
        } files[] = {{"b.txt", 300, 5}, {"a.zip", 10, 1}, {"c.avi", 50, 9}};
        for (const auto &file : files) {
            const QString relative = QStringLiteral("Download/") + QString::fromLatin1(file.name);
            write(relative, QByteArray(file.size, 'x'));
            QFile written(local(relative));
            ASSERT_TRUE(written.open(QIODevice::ReadWrite));
            ASSERT_TRUE(written.setFileTime(QDateTime::currentDateTime().addDays(-file.age),
                                            QFileDevice::FileModificationTime));
        }
        page = open();
        ASSERT_NE(page, nullptr);
        page->setListStyle(true);
        ASSERT_TRUE(openFolder(page, QStringLiteral("Download"), path(QStringLiteral("Download"))));
        ASSERT_TRUE(page->isListStyle());
        ASSERT_TRUE(testsupport::waitFor([&] { return rows().size() == 3; }))
            << rows().join(QLatin1Char(',')).toStdString();
    }

    QStringList rows() const
    {
        QStringList names;
        ZVOutlineView *list = page->listView();
        for (int row = 0; row < list->numberOfRows(); ++row)
            if (const ZVViewModelPtr entry = page->modelForListItem(list->itemAtRow(row)))
                names << entry->rawfilename();
        return names;
    }
    ZVTableColumn *column(const char *identifier) const
    {
        return page->listView()->tableColumnWithIdentifier(QString::fromLatin1(identifier));
    }
    QString indicator(const char *identifier) const
    {
        return page->listView()->indicatorImageInTableColumn(column(identifier));
    }

    // A press and release in the middle of the column's header, sent to the
    // window at that place.
    void clickHeader(const char *identifier)
    {
        ZVOutlineView *list = page->listView();
        QHeaderView *header = list->header();
        const int logical = list->columnLayout()->logicalIndexOf(column(identifier));
        ASSERT_GE(logical, 0);
        const QPoint inHeader(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                              header->height() / 2);
        QWidget *top = header->window();
        const QPoint inWindow = header->viewport()->mapTo(top, inHeader);
        ASSERT_EQ(top->childAt(inWindow), header->viewport()) << "something lies over the header";
        QWindow *window = top->windowHandle();
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
        QCoreApplication::processEvents();
    }

    FilePage *page = nullptr;
};

TEST_F(FilePageColumnSortTest, EachHeaderClickSortsTheListAndShowsTheIndicator)
{
    const QString up = QStringLiteral("NSAscendingSortIndicator");
    const QString down = QStringLiteral("NSDescendingSortIndicator");

    clickHeader("filesize");
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.avi"), QStringLiteral("a.zip")}));
    EXPECT_EQ(indicator("filesize"), up);
    EXPECT_EQ(page->sortFlag(), 3);

    clickHeader("filesize");
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a.zip"), QStringLiteral("c.avi"), QStringLiteral("b.txt")}));
    EXPECT_EQ(indicator("filesize"), down);

    clickHeader("lastmodifieddate");
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a.zip"), QStringLiteral("b.txt"), QStringLiteral("c.avi")}));
    EXPECT_EQ(indicator("lastmodifieddate"), up);
    EXPECT_EQ(indicator("filesize"), QString());
    EXPECT_EQ(page->sortFlag(), 5);

    clickHeader("filename");
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a.zip"), QStringLiteral("b.txt"), QStringLiteral("c.avi")}));
    EXPECT_EQ(indicator("filename"), up);
    EXPECT_EQ(page->sortFlag(), 1);

    clickHeader("filename");
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("c.avi"), QStringLiteral("b.txt"), QStringLiteral("a.zip")}));
    EXPECT_EQ(indicator("filename"), down);
}

// The sort chosen by a header click goes with the user into the next folder:
// the list, its indicator and the grid's sort all keep the clicked column.
TEST_F(FilePageColumnSortTest, TheClickedSortCarriesIntoTheNextFolder)
{
    page->backButtonAction(nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, ZVPhoneFolder::InternalStoragePath); }));
    clickHeader("filesize");
    ASSERT_EQ(page->sortFlag(), 3);

    ASSERT_TRUE(openFolder(page, QStringLiteral("Download"), path(QStringLiteral("Download"))));
    ASSERT_TRUE(testsupport::waitFor([&] { return rows().size() == 3; }));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.avi"), QStringLiteral("a.zip")}));
    EXPECT_EQ(indicator("filesize"), QStringLiteral("NSAscendingSortIndicator"));
    EXPECT_EQ(page->sortFlag(), 3);
    EXPECT_EQ(names(page->items()), rows());
}

} // namespace
