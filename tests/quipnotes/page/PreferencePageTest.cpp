// The plug-in's preferences page: the Enter key choice, stored under
// "QNEnterKeyFun", chosen by its buttons or their labels, and the width the
// collapse text asks for.
#include "Categories/NSFont+Typography.h"
#include "PageTestSupport.h"
#include "QNPreferenceViewController.h"
#include "platform/UserDefaults.h"

#include <QFontMetricsF>
#include <QTest>
#include <cmath>

namespace {

// Reads the defaults and not the view, so a test sees that a choice was stored and not merely
// shown: 1 is collapse, 2 is new line.
qint64 storedChoice()
{
    return platform::UserDefaults::standard().integerForKey(QNPreferenceView::QNEnterKeyFun);
}

} // namespace

TEST(PreferencePageTest, WithoutAStoredChoiceCollapseIsOnAndEachButtonStoresItsChoice)
{
    pagetest::BundleTexts texts;
    // The defaults outlive a single page, so an earlier choice is removed to reach the case where
    // none is stored.
    platform::UserDefaults::standard().removeObjectForKey(QNPreferenceView::QNEnterKeyFun);
    QNPreferenceViewController page;
    QNPreferenceView *view = page.preferenceView();
    view->show();
    EXPECT_TRUE(view->leftButton()->isChecked());
    EXPECT_FALSE(view->rightButton()->isChecked());
    view->rightButton()->click();
    EXPECT_EQ(storedChoice(), 2);
    EXPECT_FALSE(view->leftButton()->isChecked());
    view->leftButton()->click();
    EXPECT_EQ(storedChoice(), 1);
    EXPECT_FALSE(view->rightButton()->isChecked());

    // A stored new-line choice opens with that button on.
    platform::UserDefaults::standard().setIntegerForKey(2, QNPreferenceView::QNEnterKeyFun);
    // A new page is needed because the stored value decides which button is on when the page
    // opens.
    QNPreferenceViewController reopened;
    EXPECT_TRUE(reopened.preferenceView()->rightButton()->isChecked());
}

TEST(PreferencePageTest, ClickingTheTextOfAChoiceChoosesItLikeItsButton)
{
    pagetest::BundleTexts texts;
    platform::UserDefaults::standard().removeObjectForKey(QNPreferenceView::QNEnterKeyFun);
    QNPreferenceViewController page;
    QNPreferenceView *view = page.preferenceView();
    view->show();
    // The click is sent to the view itself at the middle of the label, so the view has to work out
    // from the position which text was hit.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rightField()->geometry().center());
    EXPECT_TRUE(view->rightButton()->isChecked());
    EXPECT_EQ(storedChoice(), 2);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->leftField()->geometry().center());
    EXPECT_TRUE(view->leftButton()->isChecked());
    EXPECT_EQ(storedChoice(), 1);
    // Elsewhere on the page nothing changes.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(storedChoice(), 1);
}

TEST(PreferencePageTest, TheCollapseTextSetsTheWidthOfThePageAndBothLabels)
{
    testsupport::TempDir dir;
    dir.writeFile(QStringLiteral("en/Localizable.json"),
                  R"({"PreferenceEnterCollapse": "Go", "PreferenceEnterNewline": "A much longer new line text"})");
    platform::Localization::setLanguage(QStringLiteral("en"));
    QNBundle::setResourcesPath(dir.path());
    {
        QNPreferenceViewController page;
        // "Go" needs less than the minimum text width of 100, so the page is 110 + 100 = 210 wide
        // and the labels 100 + 10 = 110. The longer new-line text has no say, even in the width of
        // its own label.
        EXPECT_EQ(page.preferenceView()->width(), 210);
        EXPECT_EQ(page.preferenceView()->leftField()->width(), 110);
        EXPECT_EQ(page.preferenceView()->rightField()->width(), 110);
        // The labels sit 2 points right of their buttons, on the buttons' line.
        const QRect button = page.preferenceView()->leftButton()->geometry();
        const QRect label = page.preferenceView()->leftField()->geometry();
        // QRect::right() is x + width - 1, the last column inside the button, so the 1 steps past
        // it and the 2 is the gap.
        EXPECT_EQ(label.x(), button.right() + 1 + 2);
        EXPECT_EQ(label.bottom(), button.bottom());
    }
    const QString longText = QStringLiteral("Finish editing and collapse the quip when Enter is pressed");
    dir.writeFile(QStringLiteral("en/Localizable.json"),
                  QStringLiteral(R"({"PreferenceEnterCollapse": "%1"})").arg(longText).toUtf8());
    // The path is the same as before but is set again after the file has changed, so that the next
    // page reads the new text.
    QNBundle::setResourcesPath(dir.path());
    {
        QNPreferenceViewController page;
        const int w = int(std::ceil(QFontMetricsF(NSFontTypography::zorviaNormalFont()).horizontalAdvance(longText)));
        // At 100 or less the minimum width could decide, and the sums below would prove nothing
        // about the text. With w = 300 the page would be 410 wide and the labels 310.
        ASSERT_GT(w, 100);
        EXPECT_EQ(page.preferenceView()->width(), 110 + w);
        EXPECT_EQ(page.preferenceView()->rightField()->width(), w + 10);
    }
    // Reset by hand, since this test uses its own table instead of BundleTexts, whose destructor
    // does the same.
    QNBundle::setResourcesPath(QString());
    platform::Localization::setLanguage(QString());
}

TEST(PreferencePageTest, ThePageIsTitledAndIconedLikeTheSidebarRow)
{
    pagetest::BundleTexts texts;
    EXPECT_EQ(QNPreferenceViewController::preferenceTitle(), QStringLiteral("Quipnotes"));
    EXPECT_FALSE(QNPreferenceViewController::preferenceIcon().isNull());
}
