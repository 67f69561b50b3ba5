// The keys the photo grid passes on to its page, with Ctrl for the Command
// key: which action each key starts, with which modifiers and selection, and
// that every other combination does nothing. The page is the real one over a
// simulated phone (and the computer library for the album rename); it
// records the actions that other work of the page carries out, and Quick Look
// is seen through the item the preview panel was given.

#include "LocalPhotoLibraryTestSupport.h"
#include "PhotoGridTestSupport.h"

#include "photos/data/ZVPhotoLocalConfig.h"
#include "photos/data/ZVPhotoPhoneConfig.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace photogridtest;

namespace {

// The page, recording the actions the keys send by name.
class RecordingPhotoPage : public ZVPhotoViewController
{
    Q_OBJECT
public:
    using ZVPhotoViewController::ZVPhotoViewController;
    QStringList actions;
    Q_INVOKABLE void paste(QObject *) { actions << QStringLiteral("paste"); }
    Q_INVOKABLE void renameAlbumMenuAction(QObject *) { actions << QStringLiteral("renameAlbumMenuAction"); }
    Q_INVOKABLE void getInfoAction(QObject *) { actions << QStringLiteral("getInfoAction"); }
    void exportMenuAction(QObject *) override { actions << QStringLiteral("exportMenuAction"); }
};

// Shows and loads the page; answers whether the load came.
bool showAndLoad(RecordingPhotoPage &page, ZVDeviceClient *client)
{
    page.view()->resize(800, 600);
    page.view()->show();
    bool loaded = false;
    QObject::connect(&page, &ZVPhotoViewController::libraryLoaded, &page, [&] { loaded = true; });
    if (client)
        page.setClient(client);
    page.setDeviceDone();
    return testsupport::waitFor([&] { return loaded; }, 20000);
}

struct KeyCase
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool withSelection;
    const char *action; // "quickLook", an action name, or "" for nothing
};

class PhotoGridKeysTest : public ::testing::TestWithParam<KeyCase>
{
protected:
    PhotoGridKeysTest()
    {
        writeAlbums(phone, {{QStringLiteral("DCIM/Camera"), 6}});
        auto *provider = new ZVPhotoPhoneDataProvider;
        page = std::make_unique<RecordingPhotoPage>(provider, std::make_shared<ZVPhotoPhoneConfig>());
        EXPECT_TRUE(showAndLoad(*page, phone.client()));
        QCoreApplication::processEvents();
    }

    testsupport::SimulatedPhone phone;
    std::unique_ptr<RecordingPhotoPage> page;
};

TEST_P(PhotoGridKeysTest, TheKeyStartsItsActionOnlyWithItsModifiersAndSelection)
{
    const KeyCase &c = GetParam();
    ASSERT_NE(page->currentAlbumModel(), nullptr) << "the Camera tab shows the camera album";
    GridDriver keys(page->gridView());
    if (c.withSelection)
        keys.click(IBSectionIndexSet(0, 2));
    const ZVViewModelPtr selected = c.withSelection ? page->currentAlbumModel()->itemForSectionAndIndex(0, 2) : nullptr;
    const ZVPhotoAlbumViewModelPtr shown = page->currentAlbumModel();

    keys.key(c.key, c.modifiers);

    const QString action = QString::fromLatin1(c.action);
    if (action == QStringLiteral("quickLook")) {
        EXPECT_EQ(page->quicklookItem(), selected);
        EXPECT_TRUE(page->actions.isEmpty());
    } else {
        EXPECT_EQ(page->quicklookItem(), nullptr);
        EXPECT_EQ(page->actions, action.isEmpty() ? QStringList() : QStringList{action});
    }
    EXPECT_EQ(page->currentAlbumModel(), shown) << "no key of the table leaves the album here";
}

const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers Alt = Qt::AltModifier;
const Qt::KeyboardModifiers Meta = Qt::MetaModifier;

INSTANTIATE_TEST_SUITE_P(
    Table, PhotoGridKeysTest,
    ::testing::Values(KeyCase{"CtrlCExports", Qt::Key_C, Ctrl, true, "exportMenuAction"},
                      KeyCase{"CtrlCWithoutSelectionDoesNothing", Qt::Key_C, Ctrl, false, ""},
                      KeyCase{"ShiftCtrlCDoesNothing", Qt::Key_C, Ctrl | Shift, true, ""},
                      KeyCase{"PlainCDoesNothing", Qt::Key_C, Qt::NoModifier, true, ""},
                      KeyCase{"CtrlVPastes", Qt::Key_V, Ctrl, false, "paste"},
                      KeyCase{"AltCtrlVStillPastes", Qt::Key_V, Ctrl | Alt, false, "paste"},
                      KeyCase{"PlainVDoesNothing", Qt::Key_V, Qt::NoModifier, false, ""},
                      KeyCase{"CtrlIGetsInfo", Qt::Key_I, Ctrl, true, "getInfoAction"},
                      KeyCase{"MetaCtrlIDoesNothing", Qt::Key_I, Ctrl | Meta, true, ""},
                      KeyCase{"SpaceOpensQuickLook", Qt::Key_Space, Qt::NoModifier, true, "quickLook"},
                      KeyCase{"SpaceWithoutSelectionDoesNothing", Qt::Key_Space, Qt::NoModifier, false, ""},
                      KeyCase{"ShiftCtrlYOpensQuickLook", Qt::Key_Y, Ctrl | Shift, true, "quickLook"},
                      KeyCase{"PlainYDoesNothing", Qt::Key_Y, Qt::NoModifier, true, ""},
                      KeyCase{"ReturnOnThePhonePageDoesNothing", Qt::Key_Return, Qt::NoModifier, true, ""},
                      KeyCase{"OtherKeysDoNothing", Qt::Key_X, Ctrl, true, ""}),
    testsupport::CaseName());

// Return renames the one selected album of the computer page's album list,
// unless it is one of the virtual albums.
class PhotoGridReturnKeyTest : public ::testing::Test
{
protected:
    PhotoGridReturnKeyTest()
    {
        using namespace localphototest;
        putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/a.jpg"), jpeg(24, 24));
        putLibraryFile(QStringLiteral("ROOT__DIR/Holiday/b.jpg"), jpeg(24, 24));
        putLibraryFile(QStringLiteral("ROOT__DIR/Family/c.jpg"), jpeg(24, 24));
        page =
            std::make_unique<RecordingPhotoPage>(new ZVPhotoLocalDataProvider, std::make_shared<ZVPhotoLocalConfig>());
        EXPECT_TRUE(showAndLoad(*page, nullptr));
        page->backToAllAlbum();
        QCoreApplication::processEvents();
    }

    IBSectionIndexSet placeOf(const QString &name) const
    {
        for (const ZVPhotoAlbumViewModelPtr &album : page->pmodelAlbums()->itemlist())
            if (album && album->displayname() == name)
                return page->pmodelAlbums()->indexSetForItem(album).value_or(IBSectionIndexSet());
        ADD_FAILURE() << "no album " << qPrintable(name);
        return {};
    }

    std::unique_ptr<RecordingPhotoPage> page;
};

TEST_F(PhotoGridReturnKeyTest, ReturnRenamesOneSelectedAlbumButNeverTwoOrAVirtualOne)
{
    ASSERT_TRUE(page->isShowingAlbumList());
    GridDriver keys(page->gridView());
    keys.click(placeOf(QStringLiteral("Holiday")));
    keys.key(Qt::Key_Return);
    keys.key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(page->actions,
              (QStringList{QStringLiteral("renameAlbumMenuAction"), QStringLiteral("renameAlbumMenuAction")}));

    page->actions.clear();
    keys.click(placeOf(QStringLiteral("Family")), Qt::ControlModifier);
    keys.key(Qt::Key_Return);
    keys.click(placeOf(QStringLiteral("Camera Roll"))); // the camera album is a virtual album
    keys.key(Qt::Key_Return);
    EXPECT_TRUE(page->actions.isEmpty()) << qPrintable(page->actions.join(QLatin1Char(',')));
}

} // namespace

#include "PhotoGridKeysTest.moc"
