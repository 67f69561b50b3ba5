// The country popover of the login sheet: it opens below the country button,
// the first opening of a sheet checks no row, a choice changes the prefix in
// the phone input and the button's title and closes the popover, and the
// next opening checks the chosen row. A phone number is then sent under the
// new prefix.
#include "CloudLoginTestSheet.h"

#include "cloud/login/ZVCountrySelectCellView.h"
#include "platform/Localization.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using cloudtest::LoginSheet;
using testsupport::waitFor;

int rowOf(ZVCountrySelectView *view, const QString &name)
{
    for (int row = 0; row < view->countryArr().size(); ++row)
        if (view->countryArr().at(row)->country_name_en() == name)
            return row;
    return -1;
}

TEST(CountrySelectSheetTest, ChoosingACountrySetsPrefixAndTitleClosesThePopoverAndIsCheckedNextTime)
{
    LoginSheet s;
    ASSERT_TRUE(s.harness().started());
    EXPECT_EQ(s.controller().countryCode(), QStringLiteral("+86"));
    EXPECT_EQ(s.view().phoneTF()->leftAccessoryTF()->text(), QStringLiteral("+86"));
    EXPECT_EQ(s.view().countryBtn()->text(), platform::L(QStringLiteral("China")) + QStringLiteral("  "));

    s.view().countryBtn()->click();
    ZVPRCountrySelectViewController *first = s.controller().countrySelVC();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(waitFor([&] { return first->popover()->isVisible(); }));
    EXPECT_EQ(first->selectView()->selectRow(), -1) << "no English name yet";

    // The popover hangs below the country button.
    const QPointF anchor = s.controller().windowPointForCountryBtn(s.view().countryBtn());
    QWidget *sheet = s.controller().loginWindow();
    const QPoint buttonBottom = s.view().countryBtn()->mapTo(sheet, QPoint(0, s.view().countryBtn()->height()));
    EXPECT_EQ(anchor.y(), sheet->height() - buttonBottom.y() - 4);

    const int japan = rowOf(first->selectView(), QStringLiteral("Japan"));
    ASSERT_GE(japan, 0);
    first->selectView()->countryTable()->selectRow(japan);
    EXPECT_EQ(s.controller().countryCode(), QStringLiteral("+81"));
    EXPECT_EQ(s.controller().countryNameEn(), QStringLiteral("Japan"));
    EXPECT_EQ(s.view().phoneTF()->leftAccessoryTF()->text(), QStringLiteral("+81"));
    EXPECT_EQ(s.view().countryBtn()->text(), platform::L(QStringLiteral("Japan")) + QStringLiteral("  "));
    EXPECT_EQ(first->popover(), nullptr);
    EXPECT_TRUE(s.sheetOpen());

    s.view().countryBtn()->click();
    ZVPRCountrySelectViewController *second = s.controller().countrySelVC();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->selectView()->selectRow(), japan);
    EXPECT_TRUE(second->selectView()->cellViewAtRow(japan)->selected());

    // A number under the new prefix follows the international rule and is sent with it.
    second->popover()->closePopover();
    s.type(s.view().phoneTF(), QStringLiteral("9012345678"));
    s.type(s.view().passwordTF(), QStringLiteral("secret-1"));
    ASSERT_TRUE(s.view().loginBtn()->isEnabled());
    ASSERT_TRUE(s.clickLoginAndWait());
    QString sent;
    for (const auto &request : s.server().requestLog())
        if (request.path == QLatin1String("/v2/oauth/ticket/"))
            sent =
                QJsonDocument::fromJson(request.body).toVariant().toMap().value(QStringLiteral("cellphone")).toString();
    EXPECT_EQ(sent, QStringLiteral("+81 9012345678"));
}

// A choice is announced to every login controller: one whose sheet went
// with its window keeps its own country and the choice still reaches the
// sheet it was made on.
TEST(CountrySelectSheetTest, AChoiceOnOneSheetLeavesAControllerWhoseSheetIsGoneAsItWas)
{
    LoginSheet gone;
    delete gone.controller().loginWindow();
    ASSERT_EQ(gone.controller().view(), nullptr);
    LoginSheet s;
    ASSERT_TRUE(s.harness().started());

    s.view().countryBtn()->click();
    ZVPRCountrySelectViewController *popover = s.controller().countrySelVC();
    ASSERT_NE(popover, nullptr);
    const int japan = rowOf(popover->selectView(), QStringLiteral("Japan"));
    ASSERT_GE(japan, 0);
    popover->selectView()->countryTable()->selectRow(japan);

    EXPECT_EQ(s.view().phoneTF()->leftAccessoryTF()->text(), QStringLiteral("+81"));
    EXPECT_EQ(gone.controller().countryCode(), QStringLiteral("+86"));
}

} // namespace
