// The outline: expanded rows saved and restored, the disclosure triangle's
// place, and in-place renaming with the name cell: commit by Return, cancel by
// Escape or by scrolling the name away, the editor following the row and
// growing with the text.
#include "Views/ZVCenterIconTextFieldCell.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVRenameEditorView.h"
#include "Views/ZVRenameEditorWindow.h"
#include "Views/ZVRenameTextView.h"
#include "Views/ZVTableColumn.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A folder tree keyed by path: "/" holds DCIM, Music and 40 files, DCIM holds Camera and photo.jpg.
struct Folders : public ZVOutlineViewDataSource
{
    // Having a key here is what makes an item expandable; paths without one are files. The items
    // handed to the outline are the full path strings.
    QMap<QString, QStringList> children;
    QList<QPair<QString, QString>> renamed; // (path, new name)

    Folders()
    {
        QStringList root{QStringLiteral("/DCIM"), QStringLiteral("/Music")};
        // The number is padded to two digits, giving file00 to file39. With everything collapsed
        // DCIM is row 0, Music row 1 and file03 row 5.
        for (int i = 0; i < 40; ++i)
            root.append(QStringLiteral("/file%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        children.insert(QStringLiteral("/"), root);
        children.insert(QStringLiteral("/DCIM"), {QStringLiteral("/DCIM/Camera"), QStringLiteral("/DCIM/photo.jpg")});
        children.insert(QStringLiteral("/DCIM/Camera"), {QStringLiteral("/DCIM/Camera/IMG_1.jpg")});
        children.insert(QStringLiteral("/Music"), {QStringLiteral("/Music/song.mp3")});
    }
    // An invalid item stands for the invisible root, so it maps to "/".
    static QString pathOf(const QVariant &item) { return item.isValid() ? item.toString() : QStringLiteral("/"); }
    int outlineViewNumberOfChildrenOfItem(ZVOutlineView *, const QVariant &item) override
    {
        // A path without an entry yields an empty list and so a count of 0.
        return int(children.value(pathOf(item)).size());
    }
    QVariant outlineViewChildOfItem(ZVOutlineView *, int index, const QVariant &item) override
    {
        // There is no range check: the index must be below the count returned above for the same
        // item.
        return children.value(pathOf(item)).at(index);
    }
    bool outlineViewIsItemExpandable(ZVOutlineView *, const QVariant &item) override
    {
        return children.contains(pathOf(item));
    }
    QVariant outlineViewObjectValueForTableColumnByItem(ZVOutlineView *, ZVTableColumn *column,
                                                        const QVariant &item) override
    {
        const QString path = pathOf(item);
        // The name is the last path section, so "/DCIM/photo.jpg" shows as "photo.jpg"; any other
        // column shows 7.
        return column->identifier() == QLatin1String("filename") ? path.section(QLatin1Char('/'), -1) : QVariant(7);
    }
    void outlineViewSetObjectValueForTableColumnByItem(ZVOutlineView *, const QVariant &value, ZVTableColumn *,
                                                       const QVariant &item) override
    {
        // The rename is recorded before the callback runs, so it is kept even if the callback
        // reloads the list. The tree itself is not changed, and the old path still finds its row
        // afterwards.
        renamed.append({pathOf(item), value.toString()});
        if (afterRename)
            afterRename();
    }
    // What the page does once a rename went through (reloading the list, say).
    std::function<void()> afterRename;
};

// A name cell of another class, as the music page derives one.
class DerivedNameCell : public ZVCenterIconTextFieldCell
{
    Q_OBJECT
public:
    using ZVCenterIconTextFieldCell::ZVCenterIconTextFieldCell;
};

class OutlineViewTest : public ::testing::Test
{
protected:
    // The name column is added first because startRename edits column 0. The outline is shown,
    // activated and focused so that focus can move between it and the editor, which the
    // focus-related tests depend on.
    void SetUp() override
    {
        outline = std::make_unique<ZVOutlineView>();
        outline->setIdentifier(QStringLiteral("filetable"));
        outline->setDataSource(&folders);
        ZVTableColumn *name = outline->addColumnWithTitle(QStringLiteral("filename"), QStringLiteral("Name"));
        outline->addColumnWithTitle(QStringLiteral("size"), QStringLiteral("Size"));
        name->setDataCell(new ZVCenterIconTextFieldCell);
        name->setEditable(true);
        outline->setupTableHeaderMenu();
        name->setWidth(300);
        outline->resize(500, 400);
        outline->show();
        QApplication::setActiveWindow(outline.get());
        outline->setFocus();
    }

    int row(const char *path) const { return outline->rowForItem(QString::fromLatin1(path)); }

    // Opens the editor on the name column and picks it up from the outline's "TextView" property.
    // The result is null when no editor was opened, because an unset property converts to a null
    // object.
    ZVRenameTextView *startRename(const char *path)
    {
        outline->editColumnRowWithEventSelect(0, row(path), nullptr, true);
        return qobject_cast<ZVRenameTextView *>(outline->property("TextView").value<QObject *>());
    }

    // Sends the key directly to the target, so its handling has finished when this returns,
    // whichever widget has the focus. The event carries no text, which is enough for Return and
    // Escape but not for typing.
    static void press(QWidget *target, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // The text view sits two levels inside the widget whose position and size the tests measure,
    // so this depends on that nesting.
    static QWidget *editorFrame(ZVRenameTextView *text) { return text->parentWidget()->parentWidget(); }

    // Declared before the outline so that it is destroyed after it, since the outline is given a
    // pointer to it.
    Folders folders;
    std::unique_ptr<ZVOutlineView> outline;
};

TEST_F(OutlineViewTest, ExpandedItemsAreRestoredAfterAReloadAndMissingOnesSkipped)
{
    outline->expandItem(QStringLiteral("/DCIM"));
    outline->expandItem(QStringLiteral("/DCIM/Camera"));
    outline->expandItem(QStringLiteral("/Music"));
    // The list runs in row order with a parent ahead of its children, so restoring can open
    // "/DCIM" before it needs the row of "/DCIM/Camera".
    const QVariantList expanded = outline->expandedItems();
    EXPECT_EQ(expanded,
              QVariantList({QStringLiteral("/DCIM"), QStringLiteral("/DCIM/Camera"), QStringLiteral("/Music")}));

    folders.children.remove(QStringLiteral("/Music")); // gone on the phone meanwhile
    folders.children[QStringLiteral("/")].removeAll(QStringLiteral("/Music"));
    outline->reloadData();
    // A reload collapses everything, so whatever is open afterwards comes from the restore alone.
    EXPECT_TRUE(outline->expandedItems().isEmpty());
    outline->restoreExpandedStateWithArray(expanded);
    EXPECT_EQ(outline->expandedItems(), QVariantList({QStringLiteral("/DCIM"), QStringLiteral("/DCIM/Camera")}));
    // Levels count from 0: DCIM is 0, Camera 1 and the picture 2. The picture only has a row if
    // both folders really reopened.
    EXPECT_EQ(outline->levelForRow(row("/DCIM/Camera/IMG_1.jpg")), 2);
}

// Items that carry a model object remember their expansion in its "expandState".
class Node : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *representedObject MEMBER represented)
public:
    // Not owned. It is reached by name through the representedObject property, which leads from an
    // item to the object that keeps the flag.
    QObject *represented = nullptr;
};

// A tree whose items are object pointers instead of strings. An invalid item converts to a null
// node, which selects the top-level list.
struct ObjectTree : public ZVOutlineViewDataSource
{
    QList<Node *> top;
    QMap<Node *, QList<Node *>> children;
    int outlineViewNumberOfChildrenOfItem(ZVOutlineView *, const QVariant &item) override
    {
        auto *node = qobject_cast<Node *>(item.value<QObject *>());
        return int(node ? children.value(node).size() : top.size());
    }
    QVariant outlineViewChildOfItem(ZVOutlineView *, int index, const QVariant &item) override
    {
        auto *node = qobject_cast<Node *>(item.value<QObject *>());
        // Wrapped as QObject pointers, the same type the test uses when it names an item, so both
        // variants hold the same kind of value.
        return QVariant::fromValue<QObject *>(node ? children.value(node).at(index) : top.at(index));
    }
    bool outlineViewIsItemExpandable(ZVOutlineView *, const QVariant &item) override
    {
        // An entry with an empty list still counts as expandable, as with the fourth node in the
        // test below.
        return children.contains(qobject_cast<Node *>(item.value<QObject *>()));
    }
    QVariant outlineViewObjectValueForTableColumnByItem(ZVOutlineView *, ZVTableColumn *, const QVariant &) override
    {
        return QStringLiteral("node");
    }
};

TEST_F(OutlineViewTest, ExpandStateIsKeptInTheModelObjectsAndNestedRowsReopen)
{
    QObject models[4];
    Node nodes[4];
    for (int i = 0; i < 4; ++i)
        nodes[i].represented = &models[i];
    ObjectTree tree;
    // Node 0 holds node 1, which holds node 2; node 3 is a top-level item that can be expanded but
    // has no children.
    tree.top = {&nodes[0], &nodes[3]};
    tree.children.insert(&nodes[0], {&nodes[1]});
    tree.children.insert(&nodes[1], {&nodes[2]});
    tree.children.insert(&nodes[3], {});
    outline->setDataSource(&tree);
    outline->expandItem(QVariant::fromValue<QObject *>(&nodes[0]));
    outline->expandItem(QVariant::fromValue<QObject *>(&nodes[1]));
    // Must come before the reload, which collapses the rows. The flags are written to the models,
    // not to the nodes.
    outline->saveExpandedStateToItems();
    EXPECT_TRUE(models[0].property("expandState").toBool());
    EXPECT_TRUE(models[1].property("expandState").toBool());
    EXPECT_FALSE(models[3].property("expandState").toBool());

    outline->reloadData();
    outline->restoreExpandedStateFromItems();
    // All four nodes have a row only if node 1 reopened inside node 0; with node 0 alone open
    // there would be 3 rows.
    EXPECT_EQ(outline->numberOfRows(), 4);
    EXPECT_TRUE(outline->isItemExpanded(QVariant::fromValue<QObject *>(&nodes[1])));
}

TEST_F(OutlineViewTest, DisclosureTriangleMovesWithOffsetAndLevel)
{
    outline->expandItem(QStringLiteral("/DCIM"));
    outline->expandItem(QStringLiteral("/DCIM/Camera"));
    // Both rows are looked up after expanding, because opening a folder shifts the rows below it.
    const int top = row("/DCIM");
    const int nested = row("/DCIM/Camera");
    // Rows without children have no triangle.
    EXPECT_TRUE(outline->frameOfOutlineCellAtRow(row("/DCIM/photo.jpg")).isEmpty());
    // The reference point is one indentation to the left of the item's rectangle, so the checks
    // below measure only what the outline adds to it.
    const auto nativeX = [this](int r) {
        return outline->visualRect(outline->indexOfRow(r)).x() - outline->indentation();
    };
    // The offset is 10 until it is set, and the row one level down gets 6 more. Setting it to 4
    // replaces the 10.
    EXPECT_EQ(outline->frameOfOutlineCellAtRow(top).x(), nativeX(top) + 10);
    EXPECT_EQ(outline->frameOfOutlineCellAtRow(nested).x(), nativeX(nested) + 10 + 6);
    outline->setDisclosureXOffset(4);
    EXPECT_EQ(outline->frameOfOutlineCellAtRow(top).x(), nativeX(top) + 4);

    // A click on the triangle opens and closes the folder.
    const QPoint center = outline->frameOfOutlineCellAtRow(top).center().toPoint();
    // The click lands on the triangle at its new offset of 4. The folder was open, so one click
    // closes it.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, Qt::NoModifier, center);
    EXPECT_FALSE(outline->isItemExpanded(QStringLiteral("/DCIM")));
}

TEST_F(OutlineViewTest, ReturnHandsTheTypedNameToTheDataSource)
{
    // Items are matched as plain strings and ".." is not resolved, so this path has no row
    // although it would lead to file03.txt.
    ZVRenameTextView *text = startRename("/DCIM/../file03.txt" + 0);
    ASSERT_EQ(text, nullptr); // no such row: nothing starts
    text = startRename("/file03.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(outline->zvRenaming());
    EXPECT_EQ(outline->editedRow(), row("/file03.txt"));
    // Only the part before the extension is selected, so typing at once replaces "file03" and
    // keeps ".txt".
    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("file03"));
    EXPECT_EQ(text->property("ControlView").value<QObject *>(), outline.get());
    EXPECT_NE(text->property("EditingCell").value<QObject *>(), nullptr);
    // The outline has no parent and is its own window here, so this reads the same property as
    // startRename.
    EXPECT_EQ(outline->window()->property("TextView").value<QObject *>(), text);
    // An application without the renaming property is left alone.
    EXPECT_FALSE(qApp->property("zvRenaming").isValid());

    // Without this the typed text would replace only "file03" and the old extension would stay at
    // the end.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("notes:2024.md"));
    press(text, Qt::Key_Return);
    ASSERT_EQ(folders.renamed.size(), 1);
    // The colon arrives unchanged: the outline hands over the text exactly as typed.
    EXPECT_EQ(folders.renamed.first(), qMakePair(QStringLiteral("/file03.txt"), QStringLiteral("notes:2024.md")));
    EXPECT_FALSE(outline->zvRenaming());
    // The properties must be removed altogether; one left holding a null pointer would still be
    // valid and fail here.
    EXPECT_FALSE(outline->property("TextView").isValid());
    EXPECT_FALSE(outline->property("FocusRingRect").isValid());
    EXPECT_EQ(outline->editedRow(), -1);
}

// Qt's warnings while alive: an editor that signals a view other than the one
// that opened it is reported by Qt, not by a failure.
class QtWarnings
{
public:
    QtWarnings() { s_previous = qInstallMessageHandler(&QtWarnings::record); }
    ~QtWarnings() { qInstallMessageHandler(s_previous); }
    // The list is static and outlives the object, so a test has to clear it before it starts
    // counting.
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    static QStringList about(const QString &text) { return lines().filter(text); }

private:
    // Static because Qt takes a plain function pointer. Only warnings are recorded, but every
    // message is passed on to the handler installed before.
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg)
            lines().append(message);
        if (s_previous)
            s_previous(type, context, message);
    }
    // There is one slot for the previous handler, so only one QtWarnings may be alive at a time: a
    // second would store record itself here, and record would then call itself without end.
    static inline QtMessageHandler s_previous = nullptr;
};

// How the rename ends: Return, a click elsewhere (the editor loses the focus)
// and Escape; none may leave the editor wired to a view that does not hold it.
struct RenameEndCase
{
    const char *name;
    // Whether the typed name must reach the data source. When the rename ends by key it also picks
    // the key, Return or Escape.
    bool keep;
    // Takes precedence over keep when the ending is chosen. Losing the focus commits the name, so
    // the focus case sets both.
    bool byFocus;
    bool reloads = false;
};

class OutlineRenameEndTest : public OutlineViewTest, public ::testing::WithParamInterface<RenameEndCase>
{
};

TEST_P(OutlineRenameEndTest, TheEditorTalksOnlyToItsOwnList)
{
    // Another list with a name cell of its own, as every page has.
    ZVOutlineView other;
    other.setIdentifier(QStringLiteral("otherfiletable"));
    other.setDataSource(&folders);
    ZVTableColumn *otherName = other.addColumnWithTitle(QStringLiteral("filename"), QStringLiteral("Name"));
    otherName->setDataCell(new ZVCenterIconTextFieldCell);
    otherName->setEditable(true);
    other.setupTableHeaderMenu();

    // The callback runs inside the data source's setter, so the list reloads while the commit is
    // still in progress.
    if (GetParam().reloads)
        folders.afterRename = [this] { outline->reloadData(); };
    QtWarnings warnings;
    QtWarnings::lines().clear();
    ZVRenameTextView *text = startRename("/file04.txt");
    ASSERT_NE(text, nullptr);
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("renamed.txt"));
    if (GetParam().byFocus)
        outline->setFocus(Qt::MouseFocusReason);
    else
        press(text, GetParam().keep ? Qt::Key_Return : Qt::Key_Escape);
    // Lets queued events run first, so a late second commit or a late warning is still caught by
    // the checks below.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    if (GetParam().keep) {
        // Exactly one rename: ending the editor by Return must not commit again when the editor
        // then loses the focus.
        ASSERT_EQ(folders.renamed.size(), 1);
        EXPECT_EQ(folders.renamed.first().second, QStringLiteral("renamed.txt"));
    } else {
        EXPECT_TRUE(folders.renamed.isEmpty());
    }
    EXPECT_EQ(outline->editedRow(), -1);
    EXPECT_FALSE(outline->zvRenaming());
    EXPECT_FALSE(outline->property("TextView").isValid());
    EXPECT_TRUE(QtWarnings::about(QStringLiteral("does not belong to this view")).isEmpty())
        << QtWarnings::lines().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, OutlineRenameEndTest,
                         ::testing::Values(RenameEndCase{"Return", true, false},
                                           RenameEndCase{"ReturnAndTheListReloads", true, false, true},
                                           RenameEndCase{"FocusElsewhere", true, true},
                                           RenameEndCase{"Escape", false, false}),
                         testsupport::CaseName());

TEST_F(OutlineViewTest, EscapeKeepsTheNameAndTheSelection)
{
    ZVRenameTextView *text = startRename("/file05.txt");
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, QStringLiteral("other"));
    press(text, Qt::Key_Escape);
    EXPECT_TRUE(folders.renamed.isEmpty());
    EXPECT_EQ(outline->selectedRow(), row("/file05.txt"));
    EXPECT_FALSE(outline->zvRenaming());
    EXPECT_EQ(outline->editedRow(), -1);
    // The focus may come back a little later than the key press, so the test waits for it.
    EXPECT_TRUE(testsupport::waitFor([&] { return outline->hasFocus(); }));
}

TEST_F(OutlineViewTest, EditorFollowsTheRowWhenTheListScrolls)
{
    ZVRenameTextView *text = startRename("/file03.txt");
    ASSERT_NE(text, nullptr);
    const int before = editorFrame(text)->y();
    // The scroll bar counts in pixels, so a value of 30 must move the editor up by exactly 30
    // while the rename goes on.
    outline->verticalScrollBar()->setValue(30);
    EXPECT_TRUE(outline->zvRenaming());
    EXPECT_EQ(editorFrame(text)->y(), before - 30);
}

TEST_F(OutlineViewTest, ScrollingTheNameUnderTheHeaderCancelsTheRename)
{
    ZVRenameTextView *text = startRename("/file02.txt");
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, QStringLiteral("lost"));
    const int nameTop = int(outline->frameOfCellAtColumnRow(0, row("/file02.txt")).y());
    // Scrolling by the cell's top plus 20 carries the name beyond the top of the list. The rename
    // then ends as with Escape: nothing is recorded and the row stays selected.
    outline->verticalScrollBar()->setValue(nameTop + 20);
    EXPECT_FALSE(outline->zvRenaming());
    EXPECT_TRUE(folders.renamed.isEmpty());
    EXPECT_EQ(outline->selectedRow(), row("/file02.txt"));
}

TEST_F(OutlineViewTest, EditorGrowsWithTheTextUpToThreeLinesAndShrinksAgain)
{
    ZVRenameTextView *text = startRename("/file01.txt");
    ASSERT_NE(text, nullptr);
    const QSize start = editorFrame(text)->size();
    text->setPlainText(QString(200, QLatin1Char('w')));
    const QSize grown = editorFrame(text)->size();
    const qreal line = QFontMetricsF(text->font()).lineSpacing();
    EXPECT_GT(grown.height(), start.height());
    // Three lines plus 2 and the padding of 16, with a little room for rounding. At a line spacing
    // of 15 that is 45 + 2 + 16 = 63, and 61 to 64 is accepted.
    EXPECT_LE(grown.height(), qRound(3 * line) + 2 + 16 + 1);
    EXPECT_GE(grown.height(), qRound(3 * line) + 2 + 16 - 2);
    EXPECT_EQ(text->geometry().topLeft(), QPoint(8, 8));
    text->setPlainText(QStringLiteral("a"));
    // The editor opened at a width for "file01.txt", so a single letter must make it narrower than
    // at the start, not just narrower than when grown.
    EXPECT_LT(editorFrame(text)->width(), start.width());
    EXPECT_LT(editorFrame(text)->height(), grown.height());
}

TEST_F(OutlineViewTest, DerivedNameCellEditorIsNotResizedByTheOutline)
{
    // The cell is replaced before renaming starts, so the editor opens from the derived class. The
    // same 200 letters that enlarge the editor in the test above must leave this one alone.
    outline->tableColumnWithIdentifier(QStringLiteral("filename"))->setDataCell(new DerivedNameCell);
    ZVRenameTextView *text = startRename("/file03.txt");
    ASSERT_NE(text, nullptr);
    const QSize before = editorFrame(text)->size();
    text->setPlainText(QString(200, QLatin1Char('w')));
    EXPECT_EQ(editorFrame(text)->size(), before);
}

TEST_F(OutlineViewTest, AutoFitSharesOnlySpareWidth)
{
    ZVTableColumn *name = outline->tableColumnWithIdentifier(QStringLiteral("filename"));
    ZVTableColumn *size = outline->tableColumnWithIdentifier(QStringLiteral("size"));
    name->setWidth(100);
    size->setWidth(60);
    // 160 is the sum of the two widths just set. With a viewport 500 wide, 340 is spare and each
    // column gains 170, ending at 270 and 230.
    const qreal spare = outline->viewport()->width() - 160;
    outline->autoFitColumeWidth();
    EXPECT_NEAR(name->width(), 100 + spare / 2, 0.5);
    EXPECT_NEAR(size->width(), 60 + spare / 2, 0.5);
    // Already wider than the outline: nothing changes.
    name->setWidth(900);
    outline->autoFitColumeWidth();
    EXPECT_EQ(name->width(), 900);
}

struct MenuPage : public ZVOutlineViewDelegate
{
    QMenu menu;
    std::optional<QMenu *> outlineViewMenuForEvent(ZVOutlineView *, QContextMenuEvent *) override { return &menu; }
};

TEST_F(OutlineViewTest, ContextMenuComesFromThePageOrTheOutline)
{
    QMenu own;
    outline->setMenu(&own);
    // With rows 40 high, 3 * 40 + 20 is the middle of row 3. The point is mapped from the viewport
    // to the outline because the event is given in the outline's coordinates, which include the
    // header.
    const QPoint pos = outline->viewport()->mapTo(outline.get(), QPoint(40, 3 * 40 + 20));
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, outline->mapToGlobal(pos));
    EXPECT_EQ(outline->menuForEvent(&event), &own);
    MenuPage page;
    outline->setDelegate(&page);
    // The page's menu wins over the one set on the outline, which stays set. Asking for the menu
    // also selects the row under the pointer.
    EXPECT_EQ(outline->menuForEvent(&event), &page.menu);
    EXPECT_EQ(outline->selectedRow(), 3);
}

} // namespace

#include "OutlineViewTest.moc"
