// The switches each photo source's configuration fills in when it is made,
// and those of its preview.

#include "photos/data/ZVPhotoConfig.h"
#include "photos/data/ZVPhotoLocalConfig.h"
#include "photos/data/ZVPhotoPhoneConfig.h"
#include "photos/data/ZVPhotoPreviewLocalConfig.h"
#include "photos/data/ZVPhotoPreviewPhoneConfig.h"

#include <QList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

// The order of the members is part of the contract: switchesOf fills them by position, and since
// nearly all are bool the compiler would not notice two that were swapped. A new switch has to be
// added here, at the same place in switchesOf, and in expectSwitches.
struct Switches
{
    qint64 folderType = 0;
    bool navBarSync = false, navBarClear = false, navBarDel = false, navBarTimePopup = false, navBarAddAlbum = false;
    bool menuSync = false, menuResume = false, menuRename = false, menuMovePhoto = false, menuStar = false;
    bool cellStarVisible = false, cellStarEnabled = false, memoryCache = false;
    bool folderTabsShown = false;
    bool hasPreview = false, previewMove = false, previewStar = false, previewRotate = false;
};

Switches switchesOf(const ZVPhotoConfig &config)
{
    // The plain configuration has no preview. The pointer is therefore tested before each preview
    // switch, and a missing preview reads as three switches that are off, with hasPreview telling
    // it apart from a preview that offers nothing.
    const auto preview = config.previewConfig();
    return {config.folderType(),
            config.isNavBarSyncItemVisable(),
            config.isNavBarClearItemVisable(),
            config.isNavBarDelItemVisable(),
            config.isNavBarTimePopupItemVisable(),
            config.isNavBarAddAlbumItemVisable(),
            config.isRightMenuSyncItemVisable(),
            config.isRightMenuResumeItemVisable(),
            config.isRightMenuRenameItemVisable(),
            config.isRightMenuMovePhotoItemVisable(),
            config.isRightMenuStarItemVisable(),
            config.isCellStarItemVisable(),
            config.isCellStarItemEnabled(),
            config.isMemoryCacheEnabled(),
            config.isNavBarFolderItemVisable(),
            bool(preview),
            preview && preview->isNavBarMovePhotoItemVisable(),
            preview && preview->isNavBarStarItemVisable(),
            preview && preview->isNavBarRotateItemVisable()};
}

// Comparing member by member makes a failure name the switch that differs, which one comparison of
// the whole struct would not.
void expectSwitches(const Switches &actual, const Switches &expected, const char *source)
{
    // Adds the source's name to every failure below; without it the three calls of the test would
    // report the same lines.
    SCOPED_TRACE(source);
    EXPECT_EQ(actual.folderType, expected.folderType);
    EXPECT_EQ(actual.navBarSync, expected.navBarSync);
    EXPECT_EQ(actual.navBarClear, expected.navBarClear);
    EXPECT_EQ(actual.navBarDel, expected.navBarDel);
    EXPECT_EQ(actual.navBarTimePopup, expected.navBarTimePopup);
    EXPECT_EQ(actual.navBarAddAlbum, expected.navBarAddAlbum);
    EXPECT_EQ(actual.menuSync, expected.menuSync);
    EXPECT_EQ(actual.menuResume, expected.menuResume);
    EXPECT_EQ(actual.menuRename, expected.menuRename);
    EXPECT_EQ(actual.menuMovePhoto, expected.menuMovePhoto);
    EXPECT_EQ(actual.menuStar, expected.menuStar);
    EXPECT_EQ(actual.cellStarVisible, expected.cellStarVisible);
    EXPECT_EQ(actual.cellStarEnabled, expected.cellStarEnabled);
    EXPECT_EQ(actual.memoryCache, expected.memoryCache);
    EXPECT_EQ(actual.folderTabsShown, expected.folderTabsShown);
    EXPECT_EQ(actual.hasPreview, expected.hasPreview);
    EXPECT_EQ(actual.previewMove, expected.previewMove);
    EXPECT_EQ(actual.previewStar, expected.previewStar);
    EXPECT_EQ(actual.previewRotate, expected.previewRotate);
}

// The folder tabs and the switches that are on; every other switch is off.
Switches on(qint64 folderType, std::initializer_list<bool Switches::*> switchesOn)
{
    Switches switches;
    switches.folderType = folderType;
    // Each entry is a pointer to a bool member, so the caller names only what is on and the rest
    // keeps the default false. An empty list leaves everything off, as for the plain
    // configuration.
    for (bool Switches::*member : switchesOn)
        switches.*member = true;
    return switches;
}

TEST(PhotoConfigTest, EachSourceFillsInItsOwnSwitchesWhenMade)
{
    expectSwitches(switchesOf(ZVPhotoConfig()), on(0, {}), "plain");
    // The computer library has everything on except navBarClear. Leaving a switch out of this list
    // is a check too, as it is then expected to be off.
    expectSwitches(
        switchesOf(ZVPhotoLocalConfig()),
        on(7, {&Switches::navBarSync, &Switches::navBarDel, &Switches::navBarTimePopup, &Switches::navBarAddAlbum,
               &Switches::menuSync, &Switches::menuResume, &Switches::menuRename, &Switches::menuMovePhoto,
               &Switches::menuStar, &Switches::cellStarVisible, &Switches::cellStarEnabled, &Switches::memoryCache,
               &Switches::folderTabsShown, &Switches::hasPreview, &Switches::previewMove, &Switches::previewStar,
               &Switches::previewRotate}),
        "computer library");
    // The phone shows every tab and no add-album button; its cells show stars
    // but a favourite request does nothing; its preview offers no buttons.
    expectSwitches(switchesOf(ZVPhotoPhoneConfig()),
                   on(7, {&Switches::navBarDel, &Switches::navBarTimePopup, &Switches::menuSync,
                          &Switches::cellStarVisible, &Switches::folderTabsShown, &Switches::hasPreview}),
                   "phone");
}

TEST(PhotoConfigTest, FolderTabsShowWhenAnyTabBitIsSet)
{
    ZVPhotoConfig config;
    // The tab bits are 1, 2 and 4, so 7 sets them all. The value 8 is not zero but has none of
    // these bits, which rules out a plain test for non-zero.
    const QList<std::pair<qint64, bool>> cases{{0, false}, {1, true}, {2, true}, {4, true}, {8, false}, {7, true}};
    for (const auto &[folderType, shown] : cases) {
        // One configuration is used for all the values, so the answer has to follow the latest
        // one: it is true at 4, must return to false at 8 and become true again at 7.
        config.setFolderType(folderType);
        EXPECT_EQ(config.isNavBarFolderItemVisable(), shown) << folderType;
    }
}

TEST(PhotoConfigTest, DefaultConfigCanBeAskedAgainAndEachConfigHasItsOwnPreview)
{
    ZVPhotoLocalConfig config;
    // The switch is on after construction, so it is turned off first; otherwise the check could
    // not tell whether defaultConfig had set it again.
    config.setIsNavBarAddAlbumItemVisable(false);
    config.defaultConfig();
    EXPECT_TRUE(config.isNavBarAddAlbumItemVisable());

    // A preview configuration per page, so one page's changes stay its own.
    ZVPhotoLocalConfig other;
    // Compares the preview pointers, not their contents: two configurations of the same class fill
    // in equal switches but must not share one object.
    EXPECT_NE(config.previewConfig(), other.previewConfig());

    // The preview classes fill themselves in too, whoever makes them.
    EXPECT_TRUE(ZVPhotoPreviewLocalConfig().isNavBarRotateItemVisable());
    EXPECT_FALSE(ZVPhotoPreviewPhoneConfig().isNavBarStarItemVisable());
    EXPECT_FALSE(ZVPhotoPreviewConfig().isNavBarMovePhotoItemVisable());
}

} // namespace
