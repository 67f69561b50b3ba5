// The alert the user sees when it carries a check box ("Apply to All", "Do
// not remind again"): the check box stands in the row of the buttons at
// x 20, the buttons at the right with the first one rightmost, at least 50
// points between the check box and the leftmost button, the window widened
// only as far as a long title needs; the answer carries the button pressed
// and the check box's state.
#include "Views/ZVAlert.h"
#include "dialogs/TDDialogPrompter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct RowCase
{
    const char *name;
    QString checkboxTitle;
    QStringList buttons;
    bool widens;
};

void PrintTo(const RowCase &c, std::ostream *os)
{
    *os << c.name;
}

// What the dialog showed, read while it was up.
struct Seen
{
    bool shown = false;
    QRect checkbox;       // in the dialog
    QList<QRect> buttons; // in the order asked, in the dialog
    QRect informative;    // the lowest text label, in the dialog
    int width = 0;
};

// Runs the real alert; while it is up, `look` reads it, then the check box
// is ticked and the button of `press` pressed.
platform::AlertAnswer runAndPress(const platform::AlertRequest &request, int press, Seen &seen)
{
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        seen.shown = true;
        seen.width = dialog->width();
        auto *box = dialog->findChild<QCheckBox *>();
        if (box)
            seen.checkbox = QRect(box->mapTo(dialog, QPoint(0, 0)), box->size());
        QList<QPushButton *> pressable;
        for (const QString &title : request.buttons)
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == title && button->isVisible()) {
                    seen.buttons.append(QRect(button->mapTo(dialog, QPoint(0, 0)), button->size()));
                    pressable.append(button);
                }
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == request.informative)
                seen.informative = QRect(label->mapTo(dialog, QPoint(0, 0)), label->size());
        if (box)
            box->setChecked(true);
        if (press < pressable.size())
            pressable.at(press)->click();
        else
            dialog->close();
    });
    poll.start();
    return TDDialogPrompter().runAlert(request);
}

class AlertDialogRowTest : public ::testing::TestWithParam<RowCase>
{
};

} // namespace

TEST_P(AlertDialogRowTest, TheCheckBoxStandsAtTwentyInTheButtonRow)
{
    const RowCase c = GetParam();
    platform::AlertRequest request;
    request.style = QStringLiteral("warning");
    request.title = QStringLiteral("photo.jpg already exists");
    request.informative = QStringLiteral("Do you want to replace it with the one you are copying?");
    request.buttons = c.buttons;
    request.checkboxTitle = c.checkboxTitle;
    Seen seen;
    const platform::AlertAnswer answer = runAndPress(request, 1, seen);
    ASSERT_TRUE(seen.shown);
    ASSERT_FALSE(seen.checkbox.isNull());
    ASSERT_EQ(seen.buttons.size(), c.buttons.size());

    EXPECT_EQ(seen.checkbox.x(), ZVAlert::CheckboxX);
    // In the buttons' row, below the texts.
    const QRect leftmost = seen.buttons.last();
    EXPECT_GE(seen.checkbox.center().y(), leftmost.top());
    EXPECT_LE(seen.checkbox.center().y(), leftmost.bottom());
    EXPECT_GE(seen.checkbox.top(), seen.informative.bottom());
    // Right to left, the first rightmost at the margin.
    for (qsizetype i = 1; i < seen.buttons.size(); ++i)
        EXPECT_LT(seen.buttons.at(i).x(), seen.buttons.at(i - 1).x());
    EXPECT_EQ(seen.width - (seen.buttons.first().x() + seen.buttons.first().width()), ZVAlert::ButtonRightMargin);

    const int gap = leftmost.x() - (seen.checkbox.x() + seen.checkbox.width());
    EXPECT_GE(gap, ZVAlert::CheckboxToButtonsGap);
    if (c.widens) {
        EXPECT_GT(seen.width, ZVAlert::WindowWidth);
        EXPECT_EQ(gap, ZVAlert::CheckboxToButtonsGap); // widened just enough
    } else {
        EXPECT_EQ(seen.width, ZVAlert::WindowWidth);
    }

    EXPECT_EQ(answer.buttonIndex, 1);
    EXPECT_TRUE(answer.checkboxState);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, AlertDialogRowTest,
    ::testing::Values(RowCase{"ApplyToAll",
                              QStringLiteral("Apply to All"),
                              {QStringLiteral("Replace"), QStringLiteral("Skip")},
                              false},
                      RowCase{"DoNotRemindAgain",
                              QStringLiteral("Do not remind again"),
                              {QStringLiteral("Continue"), QStringLiteral("Cancel")},
                              false},
                      RowCase{"LongTitleWidens",
                              QStringLiteral("Apply this answer to every other file of the same transfer"),
                              {QStringLiteral("Replace"), QStringLiteral("Keep Both"), QStringLiteral("Stop")},
                              true}),
    testsupport::CaseName());

TEST(AlertDialogAnswerTest, ClosingWithoutAButtonAnswersTheLastAndAnUntickedBox)
{
    platform::AlertRequest request;
    request.title = QStringLiteral("Large file");
    request.buttons = {QStringLiteral("Continue"), QStringLiteral("Cancel")};
    request.checkboxTitle = QStringLiteral("Do not remind again");
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog->isVisible()) {
            poll.stop();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    poll.start();
    const platform::AlertAnswer answer = TDDialogPrompter().runAlert(request);
    EXPECT_EQ(answer.buttonIndex, 1);
    EXPECT_FALSE(answer.checkboxState);
}
