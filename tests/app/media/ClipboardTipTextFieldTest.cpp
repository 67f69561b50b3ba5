// Key-cap tips: key names in angle brackets are shown padded by three spaces
// with a light box behind each, at the token's first place only; a new text
// drops the old boxes.

#include "media/clipboard/ZVClipboardTipTextField.h"
#include "support/CaseName.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

using Range = ZVClipboardTipTextField::Range;

struct TipCase
{
    const char *name;
    QString text;
    QString shown;
    QList<Range> ranges;
};

std::ostream &operator<<(std::ostream &out, const TipCase &c)
{
    return out << c.name;
}

class ClipboardTipTextFieldTest : public ::testing::TestWithParam<TipCase>
{
};

} // namespace

TEST_P(ClipboardTipTextFieldTest, TokensArePaddedAndRecordedAtTheirFirstPlace)
{
    const TipCase c = GetParam();
    ZVClipboardTipTextField field;
    field.setStringValue(c.text);
    EXPECT_EQ(field.text(), c.shown);
    EXPECT_EQ(field.ranges(), c.ranges);
    EXPECT_EQ(field.keyCapBoxes().size(), c.ranges.size());
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, ClipboardTipTextFieldTest,
    ::testing::Values(
        TipCase{
            "one token", QStringLiteral("Press <command> now"), QStringLiteral("Press    command    now"), {{6, 9}}},
        TipCase{"a token written twice",
                QStringLiteral("<esc> or <esc>"),
                QStringLiteral("   esc    or    esc   "),
                {{0, 5}}},
        // "shift" is looked for before "enter", so its place is taken first.
        TipCase{"two tokens in list order",
                QStringLiteral("<enter> then <shift>"),
                QStringLiteral("   enter    then    shift   "),
                {{13, 7}, {0, 7}}},
        TipCase{"symbols",
                QStringLiteral("<\u2318><\u21E7>"),
                QStringLiteral("   \u2318      \u21E7   "),
                {{0, 3}, {7, 3}}},
        TipCase{"unknown names stay", QStringLiteral("<tab> and <space>"), QStringLiteral("<tab> and <space>"), {}}),
    testsupport::CaseName());

TEST(ClipboardTipBoxTest, BoxSitsBehindTheTokenWidenedOnBothSides)
{
    ZVClipboardTipTextField field;
    field.setStringValue(QStringLiteral("<command> then"));
    const QList<QRectF> boxes = field.keyCapBoxes();
    ASSERT_EQ(boxes.size(), 1);
    const QFontMetricsF metrics(field.font());
    const double token = metrics.boundingRect(field.text().left(9)).width();
    EXPECT_NEAR(boxes.first().left(), 8 - 4, 0.01);
    EXPECT_NEAR(boxes.first().width(), token + 8, 0.01);

    // The same token later in the text: its box moves right by the text before it.
    field.setStringValue(QStringLiteral("then <command>"));
    ASSERT_EQ(field.keyCapBoxes().size(), 1);
    EXPECT_GT(field.keyCapBoxes().first().left(), boxes.first().left());

    field.setStringValue(QStringLiteral("no keys"));
    EXPECT_TRUE(field.keyCapBoxes().isEmpty());
}
