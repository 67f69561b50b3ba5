// The notes page over the real note helper, as a new user meets it: the
// lists fill with their counts, All is loaded and shows the empty panel for
// the account state, a stored note shows in the counts and the sidebar badge,
// and each list can be chosen.
#include "../QuipnotesTestSupport.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "PageTestSupport.h"
#include "Views/Buttons/ZVButton.h"
#include "platform/UserDefaults.h"
#include "views/QNLeftView.h"
#include "views/QNRightView.h"

TEST(NotesPageHelperTest, ANewUserSeesTheListsTheirCountsAndTheEmptyPanelOfEachList)
{
    pagetest::BundleTexts texts;
    platform::UserDefaults &shared = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    shared.removeObjectForKey(QStringLiteral("ZVCloudUserID"));
    qntest::HelperReaper reaper(QNHelperChannel::socketPath());
    pagetest::PostCounter badges(QNNoteStoreClient::QuipnotesCountChangedNotification);
    QNMainViewController page;
    page.view()->resize(1000, 640);
    page.view()->show();

    QNLeftView *list = page.leftView();
    ASSERT_TRUE(testsupport::waitFor([&] { return !list->lists().isEmpty(); }, qntest::HelperWaitMs));
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return page.rightView()->leftItem() && page.rightView()->leftItem()->identifier() == 1; },
        qntest::HelperWaitMs));
    EXPECT_EQ(list->cellForIdentifier(1)->countField()->text(), QStringLiteral("0"));
    EXPECT_EQ(page.navView()->title(), QStringLiteral("All Quips"));
    QNRightNoneQuipsView *panel = page.noneQuipsView();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->title(), QStringLiteral("No quips here yet"));
    EXPECT_EQ(panel->subtitle(), QNLocalized(QStringLiteral("QNNoneQuipsSubTitle_NotLogin")));
    EXPECT_FALSE(panel->loginButton()->isHidden());
    EXPECT_EQ(panel->geometry(), QNRightNoneQuipsView::frameInPane(page.rightView()->size()));
    // The first counts of the run are reported once and kept.
    ASSERT_TRUE(testsupport::waitFor([] {
        return platform::UserDefaults::standard().dictionaryForKey(QNMainViewController::QuipSetupInfo).size() == 11;
    }));

    // A stored note shows in the counts and the sidebar's badge.
    auto note = std::make_shared<QuipnoteModel>();
    note->setText(QStringLiteral("buy milk"));
    note->setColor_tag(1); // red
    page.client()->insertQuipnote(note);
    page.client()->reloadLeftView();
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return list->cellForIdentifier(1)->countField()->text() == QStringLiteral("1"); }, qntest::HelperWaitMs));
    EXPECT_EQ(list->cellForIdentifier(3)->countField()->text(), QStringLiteral("1"));
    EXPECT_EQ(badges.last.userInfo.value(QStringLiteral("object")).toLongLong(), 1);
    EXPECT_EQ(list->selectedItem()->identifier(), 1);

    // Each list is queried when chosen; the empty ones show their own title.
    struct Expected
    {
        qint64 id;
        bool empty;
        QString titleKey;
    };
    for (const Expected &e : {Expected{3, false, {}}, Expected{2, true, QStringLiteral("QNNoneQuipsTitle")},
                              Expected{7, true, QStringLiteral("QNNoneQuipsSubTitle_Schedule")},
                              Expected{9, true, QStringLiteral("QNNoneQuipsSubTitle_Trash")}}) {
        ASSERT_TRUE(list->selectItemWithIdentifier(e.id));
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return page.rightView()->leftItem() && page.rightView()->leftItem()->identifier() == e.id; },
            qntest::HelperWaitMs))
            << e.id;
        EXPECT_EQ(panel->isVisible(), e.empty) << e.id;
        if (e.empty) {
            EXPECT_EQ(panel->title(), QNLocalized(e.titleKey)) << e.id;
            EXPECT_TRUE(panel->loginButton()->isHidden()) << e.id;
        }
    }
}
