// The clipboard page in the real main window, offscreen, over a simulated
// phone: the user clicks the Clipboard row and sees the phone's history
// grouped by date, copies an entry, sends text with Return and with the Send
// button, deletes one and several entries, clears the history, and sees
// texts copied on the phone (through the zorvia-phone tool) appear. A burst
// of change reports reloads the list once, and the list keeps its place
// unless a new entry came first. A screenshot goes under the build folder.

#include "app/photos/PhotoGridTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "Views/Buttons/ZVButton.h"
#include "Views/IBCollectionView/IBCollectionSectionView.h"
#include "common/ZVSidebarRows.h"
#include "media/clipboard/ZVClipboardController.h"
#include "media/clipboard/ZVClipboardItemView.h"
#include "media/clipboard/ZVClipboardTextView.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using photogridtest::GridDriver;

namespace {

// The type is 64-bit because multiples are taken of it: 400 days are 34,560,000,000 milliseconds,
// more than a 32-bit integer holds.
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

struct Entry
{
    QString text;
    qint64 timestamp;
};

class ClipboardPageWindowTest : public ::testing::Test
{
protected:
    // Opens a phone whose clipboard holds the entries (in the phone's order)
    // and the page of its Clipboard row.
    void open(const QList<Entry> &entries)
    {
        f.startWatching();
        phonePath = f.makePhone(QStringLiteral("Pixel"), QStringLiteral("CLIP-1"), ZVPhoneFolder::TransportUSB);
        // The history is written once the phone's folder exists and before the page is opened, so
        // the page's first load already finds it.
        writeHistory(entries);
        ASSERT_TRUE(f.waitOpened(QStringLiteral("CLIP-1")));
        ASSERT_TRUE(windowtest::clickSidebarRow(f.window, ZVSidebarRows::SidebarClipboard));
        page = qobject_cast<ZVClipboardController *>(f.window->currentViewController());
        ASSERT_NE(page, nullptr);
        // The first reload counts even when the history is empty, so this wait also ends for tests
        // that open with no entries. The events handled next let pending layout work finish before
        // a test reads sizes or clicks.
        ASSERT_TRUE(testsupport::waitFor([&] { return page->reloadCount() > 0; }));
        QCoreApplication::processEvents();
    }

    // Replaces the whole file. Tests also call it while the page is open, to act as a phone whose
    // history has changed.
    void writeHistory(const QList<Entry> &entries) const
    {
        QJsonArray list;
        for (const Entry &entry : entries)
            list.append(
                QJsonObject{{QStringLiteral("text"), entry.text}, {QStringLiteral("timestamp"), entry.timestamp}});
        ZVPhoneFolder::writeJson(phonePath + QLatin1Char('/') + ZVPhoneFolder::ClipboardFileName,
                                 QJsonDocument(list).toVariant());
    }

    // Reads the phone's file and not the page, so a test can tell what reached the phone from what
    // the page shows. A file that cannot be opened gives an empty list, just as an empty history
    // does.
    QStringList phoneTexts() const
    {
        QStringList texts;
        QFile file(phonePath + QLatin1Char('/') + ZVPhoneFolder::ClipboardFileName);
        if (file.open(QIODevice::ReadOnly))
            for (const QVariant &item : QJsonDocument::fromJson(file.readAll()).toVariant().toList())
                texts << item.toMap().value(QStringLiteral("text")).toString();
        return texts;
    }

    // The texts shown, section by section.
    QList<QStringList> shownTexts() const
    {
        QList<QStringList> sections;
        for (qint64 s = 0; s < page->groupKeys().size(); ++s) {
            QStringList texts;
            // content() is the shown text, cut after 1000 characters, so a longer entry appears
            // here without its end.
            for (const ZVClipboardViewModelPtr &entry : page->itemsByIndex(s))
                texts << entry->content();
            sections << texts;
        }
        return sections;
    }

    // Looks for an entry whose shown text equals the given one; part of a text does not match. A
    // text of more than 1000 characters would not be found, because the shown text is cut.
    bool shows(const QString &text) const
    {
        for (const QStringList &section : shownTexts())
            if (section.contains(text))
                return true;
        return false;
    }

    // Sends key events one by one, so the input's own key handling runs, which setPlainText would
    // pass by.
    void type(const QString &text) { QTest::keyClicks(page->txtEditorView(), text); }

    void screenshot(const QString &name)
    {
        // Pending layout and paint events are handled first, so the picture shows the current
        // state. The folder is created because saving does not create it.
        QCoreApplication::processEvents();
        const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(f.window->window()->grab().save(folder + QLatin1Char('/') + name));
    }

    static qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }
    windowtest::WindowFixture f;
    QString phonePath;
    // Borrowed from the window, whose current view controller it is, and null until open() has
    // clicked the sidebar row.
    ZVClipboardController *page = nullptr;
};

} // namespace

TEST_F(ClipboardPageWindowTest, HistoryShowsByDateGroupNewestFirst)
{
    // Seconds apart today, and an hour before today began: the groups hold
    // unless the test starts in the first seconds after midnight.
    const qint64 t = now();
    // Today's local midnight less 3,600,000 ms, which is late yesterday evening whatever the time
    // of day the test runs.
    const qint64 yesterday = QDateTime(QDate::currentDate(), QTime(0, 0)).toMSecsSinceEpoch() - 3600 * 1000;
    // The entries are given out of time order on purpose, so the order checked below must come
    // from the page's sorting. Today's group becomes "newest today", "older today" and the
    // six-line text, at 1, 2 and 3 seconds back.
    open({{QStringLiteral("older today"), t - 2000},
          {QStringLiteral("long ago"), t - 400 * kDayMs},
          {QStringLiteral("newest today"), t - 1000},
          {QStringLiteral("from yesterday"), yesterday},
          {QStringLiteral("multi\nline\ntext\nwith\nmore than\nfour lines"), t - 3000}});
    const QStringList keys = page->groupKeys();
    // Checked before the first and last group are read, since today, yesterday and 400 days ago
    // must give at least three groups.
    ASSERT_GE(keys.size(), 3);
    EXPECT_EQ(keys.first(), QStringLiteral("Today"));
    EXPECT_EQ(keys.last(), QStringLiteral("Earlier"));
    // value() gives an empty string when the index is missing, so a short group fails the
    // comparison and does not stop the program.
    EXPECT_EQ(shownTexts().first().value(0), QStringLiteral("newest today"));
    EXPECT_EQ(shownTexts().first().value(1), QStringLiteral("older today"));
    EXPECT_EQ(shownTexts().last(), QStringList{QStringLiteral("long ago")});
    // The count runs over the groups together: three entries today, one yesterday and one long
    // ago.
    EXPECT_EQ(page->statusText(), QStringLiteral("5 items"));

    // The headers read the group names, and bubbles start at x = 20.
    IBCollectionView *list = page->clipboardView();
    const QList<IBCollectionSectionView *> sections = list->visibleSectionViews();
    ASSERT_FALSE(sections.isEmpty());
    EXPECT_EQ(list->itemRectWithIndexSet(IBSectionIndexSet(0, 0)).x(), 20);
    // Item 2 of the first section is the six-line text, the oldest of today's three entries and
    // the one long enough to collapse.
    auto *bubble = qobject_cast<ZVClipboardItemView *>(list->itemViewWithIndexSet(IBSectionIndexSet(0, 2)));
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->btnExpand()->isVisible()) << "six lines collapse with the expand button";
    const double collapsed = bubble->height();
    QTest::mouseClick(bubble->btnExpand(), Qt::LeftButton);
    // The list's own rectangle is polled, which shows that the click led to a new layout of the
    // section and not just to a changed button.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return list->itemRectWithIndexSet(IBSectionIndexSet(0, 2)).height() > collapsed; }));
    EXPECT_TRUE(page->deleteButton()->isVisible());
    // Checked after the click on the expand button, so it also shows that expanding a bubble does
    // not select it. Clear needs no selection, just a history that is not empty.
    EXPECT_FALSE(page->deleteButton()->isEnabled());
    EXPECT_TRUE(page->btnClear()->isEnabled());
    screenshot(QStringLiteral("clipboard-page.png"));
}

TEST_F(ClipboardPageWindowTest, EmptyHistoryShowsTheEmptyStateWithDeleteAndClearDisabled)
{
    open({});
    // The empty view can be null on a page that has not needed it, so it is checked before it is
    // used.
    ASSERT_NE(page->emptyDataView(), nullptr);
    EXPECT_TRUE(page->emptyDataView()->isVisible());
    EXPECT_FALSE(page->clipboardView()->isVisible());
    EXPECT_FALSE(page->deleteButton()->isEnabled());
    EXPECT_FALSE(page->btnClear()->isEnabled());
    EXPECT_EQ(page->statusText(), QStringLiteral("0 items"));
    screenshot(QStringLiteral("clipboard-empty.png"));
}

TEST_F(ClipboardPageWindowTest, CopyPutsTheWholeTextOnTheComputersClipboard)
{
    // 5000 characters with the digits at the very end, well past the 1000 that are shown. A copy
    // taken from the shown text would lack them, so the comparison below proves that the record's
    // text is used.
    const QString longText = QString(4990, QLatin1Char('a')) + QStringLiteral("0123456789");
    open({{longText, now() - 1000}, {QStringLiteral("second"), now() - 2000}});
    ASSERT_EQ(page->itemsByIndex(0).first()->content().size(), 1000) << "the bubble shows the first 1000";
    GridDriver mouse(page->clipboardView());
    mouse.click(IBSectionIndexSet(0, 0));
    EXPECT_EQ(page->statusText(), QStringLiteral("Selected 1 item (Total 2 items)"));
    QMenu *menu = page->collectionViewMenuIndextSet(page->clipboardView(), IBSectionIndexSet(0, 0));
    QAction *copy = nullptr;
    // The item is found by its tag and not by its title, so the test does not depend on the
    // language of the menu.
    for (QAction *item : menu->actions())
        if (ZVRightViewController::menuItemTag(item) == ZVClipboardController::CopyMenuTag)
            copy = item;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isVisible());
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), longText);

    // Dragging the bubble out carries the shown text only.
    auto *bubble =
        qobject_cast<ZVClipboardItemView *>(page->clipboardView()->itemViewWithIndexSet(IBSectionIndexSet(0, 0)));
    ASSERT_NE(bubble, nullptr);
    // The caller has to delete the returned data, as no drag is started that would take it over.
    std::unique_ptr<QMimeData> dragged(bubble->dragMimeData());
    EXPECT_EQ(dragged->text(), longText.left(1000));

    // With two selected, Copy leaves the menu and the main menu's Copy is off.
    mouse.click(IBSectionIndexSet(0, 1), Qt::ControlModifier);
    // Called for its effect: it brings the menu up to date for the two selected entries. `copy`
    // from the first call is the action checked next, so the page has to keep its menu items
    // between calls.
    page->collectionViewMenuIndextSet(page->clipboardView(), IBSectionIndexSet(0, 1));
    EXPECT_FALSE(copy->isVisible());
    QAction mainCopy;
    // The action is tied to the name "copy", which is how validateMenuItem can tell which command
    // it is asked about.
    ZVRightViewController::setMenuItemAction(&mainCopy, "copy");
    EXPECT_FALSE(page->validateMenuItem(&mainCopy));
    EXPECT_EQ(page->statusText(), QStringLiteral("Selected 2 items (Total 2 items)"));
}

TEST_F(ClipboardPageWindowTest, ReturnAndTheSendButtonSendTheTextAsTyped)
{
    open({{QStringLiteral("earlier entry"), now() - 5000}});
    // Return sends; the input empties once the phone took the text, and the phone's report shows it.
    type(QStringLiteral("  hello phone "));
    QTest::keyClick(page->txtEditorView(), Qt::Key_Return);
    // The three waits follow the path of a sent text: it reaches the phone's file, the input is
    // emptied, and the phone's report brings the entry into the list.
    ASSERT_TRUE(testsupport::waitFor([&] { return phoneTexts().contains(QStringLiteral("  hello phone ")); }));
    ASSERT_TRUE(testsupport::waitFor([&] { return page->txtEditorView()->toPlainText().isEmpty(); }));
    ASSERT_TRUE(testsupport::waitFor([&] { return shows(QStringLiteral("  hello phone ")); }));
    EXPECT_EQ(shownTexts().first().first(), QStringLiteral("  hello phone "));

    // Modified Return types a plain newline and sends nothing.
    type(QStringLiteral("first"));
    // Three modified Returns between the words give three newlines, hence "first\n\n\nsecond". Had
    // one of them sent the text, the input would not hold both words.
    QTest::keyClick(page->txtEditorView(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(page->txtEditorView(), Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(page->txtEditorView(), Qt::Key_Return, Qt::ControlModifier);
    type(QStringLiteral("second"));
    EXPECT_EQ(page->txtEditorView()->toPlainText(), QStringLiteral("first\n\n\nsecond"));
    EXPECT_FALSE(page->isPostingClipboard());
    // The button sends the same way.
    const double oneLine = page->bottomScrollView()->height();
    EXPECT_GT(page->bottomScrollView()->height(), 21 + 24 - 1);
    QTest::mouseClick(page->btnSend(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitFor([&] { return phoneTexts().contains(QStringLiteral("first\n\n\nsecond")); }));
    ASSERT_TRUE(testsupport::waitFor([&] { return page->txtEditorView()->toPlainText().isEmpty(); }));
    EXPECT_LE(page->bottomScrollView()->height(), oneLine) << "the input shrinks back";
    // The earlier entry and the two texts sent: a third send caused by a modified Return would
    // make it four.
    EXPECT_EQ(phoneTexts().size(), 3);
}

TEST_F(ClipboardPageWindowTest, BlankTooLongAndSecondSendsAreNotSent)
{
    open({{QStringLiteral("only"), now() - 5000}});
    ZVClipboardTextView *input = page->txtEditorView();
    // Only spaces and newlines: nothing is sent, nothing is said, the input keeps its text.
    input->setPlainText(QStringLiteral("  \n \n"));
    // The action is called directly, and the checks follow at once because a refused text starts
    // no post that would have to be waited for.
    page->sendAction();
    EXPECT_FALSE(page->isPostingClipboard());
    EXPECT_TRUE(f.prompter.askedAlerts().isEmpty());
    EXPECT_EQ(input->toPlainText(), QStringLiteral("  \n \n"));

    // The limit counts the text that is sent: 20000 goes, 20000 with a trailing newline does not.
    f.prompter.queueAlertAnswer(0);
    input->setPlainText(QString(20000, QLatin1Char('z')) + QLatin1Char('\n'));
    page->sendAction();
    ASSERT_EQ(f.prompter.askedAlerts().size(), 1);
    EXPECT_EQ(f.prompter.askedAlerts().first().informative,
              platform::L(QStringLiteral("The string length can not exceed 20000.")));
    EXPECT_FALSE(page->isPostingClipboard());

    input->setPlainText(QString(20000, QLatin1Char('z')));
    page->sendAction();
    // The flag is set before sendAction returns, and that is what lets the second call below find
    // a post already running.
    EXPECT_TRUE(page->isPostingClipboard());
    // A second press while the first post runs does nothing; the text stays until the phone took it.
    page->sendAction();
    EXPECT_EQ(input->toPlainText().size(), 20000);
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->isPostingClipboard(); }));
    EXPECT_TRUE(input->toPlainText().isEmpty());
    // Comparing the whole list shows that the text arrived once, ahead of the old entry, in spite
    // of the two presses.
    EXPECT_EQ(phoneTexts(), (QStringList{QString(20000, QLatin1Char('z')), QStringLiteral("only")}));
}

TEST_F(ClipboardPageWindowTest, DeletesOneAtOnceAndAsksBeforeDeletingSeveral)
{
    const qint64 t = now();
    open({{QStringLiteral("one"), t - 1000},
          {QStringLiteral("two"), t - 2000},
          {QStringLiteral("three"), t - 3000},
          {QStringLiteral("four"), t - 4000},
          {QStringLiteral("five"), t - 5000}});
    GridDriver mouse(page->clipboardView());
    // Index 1 is "two", because the entries are one second apart with "one" as the newest.
    mouse.click(IBSectionIndexSet(0, 1));
    EXPECT_TRUE(page->deleteButton()->isEnabled());
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitFor([&] { return !shows(QStringLiteral("two")); }));
    EXPECT_TRUE(f.prompter.askedAlerts().isEmpty()) << "one entry goes without asking";
    EXPECT_EQ(phoneTexts(), (QStringList{QStringLiteral("one"), QStringLiteral("three"), QStringLiteral("four"),
                                         QStringLiteral("five")}));

    // After the first deletion the rows are "one", "three", "four" and "five", so indexes 0, 1 and
    // 3 pick "one", "three" and "five" and leave "four" in between. The gap shows that the
    // selected entries are deleted and not a range.
    mouse.click(IBSectionIndexSet(0, 0));
    mouse.click(IBSectionIndexSet(0, 1), Qt::ControlModifier);
    mouse.click(IBSectionIndexSet(0, 3), Qt::ControlModifier);
    // Cancel keeps everything.
    f.prompter.queueAlertAnswer(1);
    page->deleteMenuAction(nullptr);
    ASSERT_EQ(f.prompter.askedAlerts().size(), 1);
    EXPECT_EQ(
        f.prompter.askedAlerts().first().title,
        platform::L(QStringLiteral("Delete selected %d files?")).replace(QStringLiteral("%d"), QStringLiteral("3")));
    // Nothing should happen here, so there is no condition to wait for. Twice the reload delay
    // gives a wrong deletion time to show up before the phone's list is counted.
    testsupport::waitBehindTimers(ZVClipboardController::ChangeReloadDelayMs * 2);
    EXPECT_EQ(phoneTexts().size(), 4);
    // Delete removes the three.
    f.prompter.queueAlertAnswer(0);
    // No clicks come before this call, so it relies on the selection having survived the Cancel.
    page->deleteMenuAction(nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return page->totalItems() == 1; }));
    EXPECT_EQ(phoneTexts(), QStringList{QStringLiteral("four")});
}

TEST_F(ClipboardPageWindowTest, ClearEmptiesTheHistoryAfterAsking)
{
    open({{QStringLiteral("a"), now() - 1000}, {QStringLiteral("b"), now() - 2000}});
    // Answer 1 cancels and answer 0 confirms, as in the delete question. It has to be queued
    // before the click, because the alert is answered while the click is handled.
    f.prompter.queueAlertAnswer(1);
    QTest::mouseClick(page->btnClear(), Qt::LeftButton);
    ASSERT_EQ(f.prompter.askedAlerts().size(), 1);
    EXPECT_EQ(f.prompter.askedAlerts().first().title, platform::L(QStringLiteral("Clear Clipboard?")));
    EXPECT_EQ(phoneTexts().size(), 2);
    f.prompter.queueAlertAnswer(0);
    QTest::mouseClick(page->btnClear(), Qt::LeftButton);
    // The empty view is tested for null first, as this page opened with entries and may not have
    // created it yet.
    ASSERT_TRUE(testsupport::waitFor([&] { return page->emptyDataView() && page->emptyDataView()->isVisible(); }));
    EXPECT_TRUE(phoneTexts().isEmpty());
    EXPECT_FALSE(page->btnClear()->isEnabled());
    EXPECT_FALSE(page->deleteButton()->isEnabled());
}

TEST_F(ClipboardPageWindowTest, TextCopiedOnThePhoneAppears)
{
    open({});
    QProcess tool;
    tool.setProgram(testsupport::binaryDir() + QStringLiteral("/zorvia-phone"));
    // The tool is pointed at the test's own phones folder and finds the phone there by its name.
    tool.setArguments({QStringLiteral("--dir"), f.phones.path(), QStringLiteral("clipboard"), QStringLiteral("Pixel"),
                       QStringLiteral("copy"), QStringLiteral("copied on the phone")});
    tool.start();
    // The exit code means something only once the process has ended, so this comes first. The
    // tool's error output is added to the failure message.
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ASSERT_TRUE(testsupport::waitFor([&] { return shows(QStringLiteral("copied on the phone")); }));
    EXPECT_EQ(page->groupKeys(), QStringList{QStringLiteral("Today")});
    // The page opened empty, so the empty view was showing and has to give way to the list when
    // the first entry arrives.
    EXPECT_FALSE(page->emptyDataView() && page->emptyDataView()->isVisible());
    EXPECT_TRUE(page->clipboardView()->isVisible());
}

TEST_F(ClipboardPageWindowTest, BurstOfChangeReportsReloadsOnceWithTheLastList)
{
    open({{QStringLiteral("start"), now() - 1000}});
    const quint64 before = page->reloadCount();
    auto record = [](const QString &text, qint64 stamp) {
        auto r = std::make_shared<ZVClipboard>();
        r->setStringContent(text);
        r->setMstimestamp(stamp);
        return r;
    };
    // The two reports are made back to back with no event handling between them, so a delayed
    // reload cannot run before the second one has arrived.
    page->clipboardDidChange({record(QStringLiteral("first report"), now())});
    page->clipboardDidChange({record(QStringLiteral("second report"), now()), record(QStringLiteral("start"), 1)});
    ASSERT_TRUE(testsupport::waitFor([&] { return page->reloadCount() > before; }));
    // The first reload has been seen by now; this further wait gives a second one time to happen,
    // so that the exact count below means something.
    testsupport::waitBehindTimers(ZVClipboardController::ChangeReloadDelayMs * 2);
    EXPECT_EQ(page->reloadCount(), before + 1);
    EXPECT_TRUE(shows(QStringLiteral("second report")));
    EXPECT_FALSE(shows(QStringLiteral("first report")));
    // The last report replaces the one before it: its two records are what the page holds, and
    // "first report" is not merged in.
    EXPECT_EQ(page->totalItems(), 2);
}

TEST_F(ClipboardPageWindowTest, ListKeepsItsPlaceUnlessANewEntryComesFirst)
{
    const qint64 t = now();
    QList<Entry> entries;
    // Entry 0 is the newest, one second back, and entry 39 the oldest, so the list order matches
    // the index. Forty bubbles of two lines make the list taller than its view.
    for (int i = 0; i < 40; ++i)
        entries.append({QStringLiteral("entry %1\nwith a second line").arg(i), t - 1000 * (i + 1)});
    open(entries);
    IBCollectionView *list = page->clipboardView();
    // Without enough room to scroll, the offset would be held below 300 and the checks below would
    // fail for the wrong reason.
    ASSERT_GT(list->verticalScrollBar()->maximum(), 300);
    list->scrollToOffsetPoint(QPointF(0, 300));
    ASSERT_EQ(list->scrollOffsetPoint().y(), 300);

    // The newest entry stays first (an older one goes): the list stays where it was.
    entries.removeAt(10);
    writeHistory(entries);
    // The count of 39 shows that the page has taken the new list, so the offset is read after the
    // reload and not before it.
    ASSERT_TRUE(testsupport::waitFor([&] { return page->totalItems() == 39; }));
    EXPECT_EQ(list->scrollOffsetPoint().y(), 300);

    // A new entry comes first: the list goes to the top.
    entries.prepend({QStringLiteral("brand new"), t});
    writeHistory(entries);
    ASSERT_TRUE(testsupport::waitFor([&] { return page->totalItems() == 40; }));
    EXPECT_EQ(list->scrollOffsetPoint().y(), 0);
}
