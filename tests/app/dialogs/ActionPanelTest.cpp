/*
 * Checks a modal question panel with up to three buttons, a checkbox, an icon and a text: first
 * its layout, then how it is answered. Positions are read through frameOfView, which counts y from
 * the bottom edge, so a view that stays put keeps its y while the panel grows with its text.
 * Answers come out of runModal, which either takes them from a scripted prompter or, with another
 * kind of prompter, waits for clicks on the panel. The current prompter is shared by the process,
 * so each run test installs its own and takes it out again.
 */
#include "dialogs/ZVActionPanel.h"

#include "Categories/NSString+Geometrics.h"
#include "platform/Prompter.h"
#include "support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Installs a scripted prompter for one test and removes it afterwards.
class ScriptedPrompterScope
{
public:
    // The prompter is registered by address, so this scope has to stay in place until the run is
    // over.
    ScriptedPrompterScope() { platform::Prompter::setCurrent(&prompter); }
    ~ScriptedPrompterScope() { platform::Prompter::setCurrent(nullptr); }
    platform::ScriptedPrompter prompter;
};

// The conflict question as the content pages build it.
void buildConflictQuestion(ZVActionPanel &panel, bool withCheckbox)
{
    // The order matters: the first button answers 1000, the second 1001 and the third 1002.
    panel.addButtonWithTitle(QStringLiteral("Replace"));
    panel.addButtonWithTitle(QStringLiteral("Keep Both"));
    panel.addButtonWithTitle(QStringLiteral("Stop"));
    if (withCheckbox)
        panel.addCheckboxButton(QStringLiteral("Apply to All"));
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    panel.setIcon(icon);
    panel.setInformativeText(QStringLiteral("An item named \"photo.jpg\" already exists in this location."));
}

QPoint centreOf(const QWidget *widget)
{
    return widget->rect().center();
}

} // namespace

TEST(ActionPanelLayout, ButtonsRunRightToLeftAndAFourthIsIgnored)
{
    ZVActionPanel panel;
    buildConflictQuestion(panel, false);
    // The panel holds three buttons; a further one is refused with a null pointer, which callers
    // must expect.
    EXPECT_EQ(panel.addButtonWithTitle(QStringLiteral("Skip")), nullptr);
    const QList<QPushButton *> buttons = panel.buttons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Replace"));
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("Stop"));
    EXPECT_EQ(panel.width(), 399);
    // The first button ends 10 points before the right edge, 399 − 10 − 100 = 289, and each
    // further one sits 100 points to its left.
    const qreal expectedX[] = {289, 189, 89};
    for (int i = 0; i < 3; ++i) {
        const QRectF frame = panel.frameOfView(buttons[i]);
        EXPECT_EQ(frame, QRectF(expectedX[i], 6, 100, 22)) << i;
        // Seen from the window: 6 points above the bottom edge.
        EXPECT_EQ(buttons[i]->geometry().bottom() + 1, panel.height() - 6) << i;
        // With neither flag set, the Return key does not press a button by itself.
        EXPECT_FALSE(buttons[i]->isDefault());
        EXPECT_FALSE(buttons[i]->autoDefault());
    }
}

// The box starts at 15 and the leftmost of three buttons at 89, which leaves 74 points for box and
// gap. A title that needs more widens the panel; without buttons there is nothing to run into, so
// the width stays.
TEST(ActionPanelLayout, CheckboxWidensThePanelOnlyWhenItReachesTheButtons)
{
    struct Case
    {
        const char *name;
        int buttonCount;
        QString title;
        bool widens;
    };
    const QString longTitle = QStringLiteral("Apply to all the items that have the same conflict in this transfer");
    const Case cases[] = {
        {"short title, three buttons", 3, QStringLiteral("All"), false},
        {"long title, three buttons", 3, longTitle, true},
        {"long title, no buttons", 0, longTitle, false},
    };
    for (const Case &c : cases) {
        ZVActionPanel panel;
        for (int i = 0; i < c.buttonCount; ++i)
            panel.addButtonWithTitle(QStringLiteral("B%1").arg(i));
        panel.addCheckboxButton(c.title);
        const QRectF box = panel.frameOfView(panel.checkboxButton());
        EXPECT_EQ(box.x(), 15) << c.name;
        // The box sits at 9 beside buttons and at 13 when it stands alone.
        EXPECT_EQ(box.y(), c.buttonCount > 0 ? 9 : 13) << c.name;
        EXPECT_EQ(panel.checkboxButton()->width(), panel.checkboxButton()->sizeHint().width()) << c.name;
        if (c.widens) {
            EXPECT_GT(panel.width(), 399) << c.name;
            const QRectF leftmost = panel.frameOfView(panel.buttons().last());
            // The panel grows just enough to leave a gap of 10 points; the tolerance allows for
            // rounding to whole pixels.
            EXPECT_NEAR(leftmost.x() - (box.x() + box.width()), 10, 1) << c.name;
            // The buttons moved with the right edge.
            EXPECT_NEAR(panel.frameOfView(panel.buttons().first()).right(), panel.width() - 10, 1) << c.name;
        } else {
            EXPECT_EQ(panel.width(), 399) << c.name;
        }
    }
}

TEST(ActionPanelLayout, SecondCheckboxReplacesTheFirst)
{
    ZVActionPanel panel;
    panel.addButtonWithTitle(QStringLiteral("Replace"));
    panel.addCheckboxButton(QStringLiteral("First"));
    panel.addCheckboxButton(QStringLiteral("Apply to All"));
    // findChildren still lists a widget that merely waits for deleteLater, so the first box must
    // have left the panel by the time the second call returns.
    const QList<QCheckBox *> boxes = panel.findChildren<QCheckBox *>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first(), panel.checkboxButton());
    EXPECT_EQ(boxes.first()->text(), QStringLiteral("Apply to All"));
    EXPECT_FALSE(boxes.first()->isChecked());
}

TEST(ActionPanelLayout, HeightFollowsTheTextAndTheTextStartsAt39)
{
    const QString oneLine = QStringLiteral("Replace?");
    const QString manyLines = QString(QStringLiteral("A long conflict message that wraps. ")).repeated(12);
    for (const QString &text : {oneLine, manyLines}) {
        ZVActionPanel panel;
        panel.addButtonWithTitle(QStringLiteral("Replace"));
        panel.setInformativeText(text);
        // The text is 327 points wide: 399 less 57 on the left, where the icon has its place, and
        // 15 on the right.
        const float measured =
            NSStringGeometrics::heightForWidthFont(text, 399 - 57 - 15, panel.informativeTextField()->font()) + 4.0F;
        // The field is 2 points taller than the measured text and starts at 39, so 39 + 2 + 25
        // above it make the 66 added here.
        EXPECT_NEAR(panel.height(), measured + 66, 1);
        const QRectF field = panel.frameOfView(panel.informativeTextField());
        EXPECT_EQ(field.y(), 39);
        EXPECT_EQ(field.x(), 57);
        EXPECT_EQ(field.width(), 399 - 57 - 15);
        EXPECT_NEAR(field.height(), measured + 2, 0.01);
        // The buttons stayed at the bottom.
        EXPECT_EQ(panel.frameOfView(panel.buttons().first()).y(), 6);
        EXPECT_EQ(panel.buttons().first()->geometry().bottom() + 1, panel.height() - 6);
        EXPECT_EQ(panel.informativeText(), text);
    }
    ZVActionPanel shortPanel;
    shortPanel.setInformativeText(oneLine);
    // A new panel is 90 points high, so one line makes it shrink and a long text makes it grow.
    EXPECT_LT(shortPanel.height(), 90);
    ZVActionPanel tallPanel;
    tallPanel.setInformativeText(manyLines);
    EXPECT_GT(tallPanel.height(), 90);
}

TEST(ActionPanelLayout, TextOfTheAvailableHeightLeavesTheFrameAndEmptyTextIsNull)
{
    ZVActionPanel panel;
    // Before a text is set the answer is a null string, not just an empty one.
    EXPECT_TRUE(panel.informativeText().isNull());
    panel.setInformativeText(QStringLiteral("Replace?"));
    const QSize fitted = panel.size();
    panel.setInformativeText(QStringLiteral("Keep?"));
    // The second text is as high as the first, so the frame must not move or creep with repeated
    // calls.
    EXPECT_EQ(panel.size(), fitted);
}

TEST(ActionPanelLayout, IconSitsAtTheTopLeftAndKeepsItsBottomDistance)
{
    ZVActionPanel panel;
    QImage icon(80, 40, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    panel.setIcon(icon);
    // The view is 40 × 40 and starts 16 points below the top of a 90-point panel, so its y is 90 −
    // 40 − 16 = 34. The 80 × 40 picture keeps its proportions and becomes 40 × 20.
    EXPECT_EQ(panel.frameOfView(panel.iconView()), QRectF(10, 90 - 40 - 16, 40, 40));
    EXPECT_EQ(panel.iconView()->pixmap().size(), QSize(40, 20));
    panel.setInformativeText(QString(QStringLiteral("Many words in a row. ")).repeated(20));
    // The panel has grown, but the icon keeps its distance from the bottom and does not follow the
    // top edge.
    EXPECT_EQ(panel.frameOfView(panel.iconView()).y(), 34);
}

TEST(ActionPanelRun, ScriptedAnswerPressesTheRealButton)
{
    struct Case
    {
        int buttonIndex;
        bool tick;
        qint64 code;
    };
    // The code is 1000 plus the button's index. There is no button 7, so that answer presses
    // nothing and the run ends with 0.
    const Case cases[] = {{0, false, 1000}, {1, true, 1001}, {2, false, 1002}, {7, false, 0}};
    for (const Case &c : cases) {
        ScriptedPrompterScope scope;
        scope.prompter.queueAlertAnswer(c.buttonIndex, c.tick);
        ZVActionPanel panel;
        buildConflictQuestion(panel, true);
        int clicks = 0;
        for (QPushButton *button : panel.buttons())
            QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        EXPECT_EQ(panel.runModal(), c.code) << c.buttonIndex;
        EXPECT_EQ(panel.checkboxButton()->isChecked(), c.tick) << c.buttonIndex;
        EXPECT_EQ(clicks, c.code == 0 ? 0 : 1);
        // Answered, the panel is still on screen.
        EXPECT_TRUE(panel.isVisible());
        EXPECT_FALSE(panel.isRunning());
        ASSERT_EQ(scope.prompter.askedAlerts().size(), 1);
        const platform::AlertRequest asked = scope.prompter.askedAlerts().first();
        EXPECT_EQ(asked.buttons,
                  (QStringList{QStringLiteral("Replace"), QStringLiteral("Keep Both"), QStringLiteral("Stop")}));
        EXPECT_EQ(asked.checkboxTitle, QStringLiteral("Apply to All"));
        EXPECT_EQ(asked.informative, panel.informativeText());
    }
}

// Stands for the application's prompter: a person answers on the screen.
class PersonAtTheScreen : public platform::Prompter
{
public:
    // Counts the question and gives an empty answer. The panel is expected not to ask here at all.
    platform::AlertAnswer runAlert(const platform::AlertRequest &) override
    {
        ++asked;
        return {};
    }
    QStringList runFilePanel(const platform::FilePanelRequest &) override { return {}; }
    int asked = 0;
};

TEST(ActionPanelRun, WithTheApplicationsPrompterThePanelWaitsForTheUser)
{
    PersonAtTheScreen person;
    platform::Prompter::setCurrent(&person);
    ZVActionPanel panel;
    buildConflictQuestion(panel, true);
    bool sawModalPanel = false;
    // The user's clicks, delivered once the modal loop runs.
    QMetaObject::invokeMethod(
        &panel,
        [&] {
            // runModal blocks, so these clicks are queued beforehand and run inside its event
            // loop. The checkbox comes first, because the button press ends the run.
            sawModalPanel = panel.isRunning() && QApplication::activeModalWidget() == &panel;
            QTest::mouseClick(panel.checkboxButton(), Qt::LeftButton, {}, centreOf(panel.checkboxButton()));
            QTest::mouseClick(panel.buttons().at(1), Qt::LeftButton, {}, centreOf(panel.buttons().at(1)));
        },
        Qt::QueuedConnection);
    EXPECT_EQ(panel.runModal(), 1001);
    EXPECT_TRUE(sawModalPanel);
    EXPECT_TRUE(panel.checkboxButton()->isChecked());
    // The panel took the clicks itself and did not pass the question on to this prompter.
    EXPECT_EQ(person.asked, 0);
    platform::Prompter::setCurrent(nullptr);
}

TEST(ActionPanelRun, MouseClicksDuringTheRunAnswer)
{
    ScriptedPrompterScope scope;
    ZVActionPanel panel;
    buildConflictQuestion(panel, true);
    // The handler runs while the panel is open, so its clicks reach a live modal window. The first
    // answer counts: the press of the third button gives 1002, and the later scripted answer
    // changes neither the code nor the tick.
    scope.prompter.alertHandler = [&panel](const platform::AlertRequest &) -> std::optional<platform::AlertAnswer> {
        EXPECT_TRUE(panel.isRunning());
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &panel);
        QTest::mouseClick(panel.checkboxButton(), Qt::LeftButton, {}, centreOf(panel.checkboxButton()));
        QTest::mouseClick(panel.buttons().at(2), Qt::LeftButton, {}, centreOf(panel.buttons().at(2)));
        // Would answer "Replace" without a tick; the clicks came first.
        return platform::AlertAnswer{0, false};
    };
    EXPECT_EQ(panel.runModal(), 1002);
    EXPECT_TRUE(panel.checkboxButton()->isChecked());
}

TEST(ActionPanelRun, ReturnEscapeAndWindowCloseDoNotAnswer)
{
    ScriptedPrompterScope scope;
    ZVActionPanel panel;
    buildConflictQuestion(panel, false);
    scope.prompter.alertHandler = [&panel](const platform::AlertRequest &) -> std::optional<platform::AlertAnswer> {
        // With the focus on a button, a key that pressed the focused button would show up as 1000.
        panel.buttons().first()->setFocus();
        QTest::keyClick(&panel, Qt::Key_Return);
        QTest::keyClick(&panel, Qt::Key_Escape);
        // Called through QWidget because the panel's own close() ends the run; the plain window
        // close must be refused and return false.
        EXPECT_FALSE(panel.QWidget::close());
        EXPECT_TRUE(panel.isRunning());
        return platform::AlertAnswer{1, false};
    };
    // 1001 comes from the handler's answer after the keys and the close, so the run was still open
    // until then.
    EXPECT_EQ(panel.runModal(), 1001);
    EXPECT_TRUE(panel.isVisible());
}

TEST(ActionPanelRun, CloseEndsTheRunWithZeroAndLeavesThePanelShown)
{
    ScriptedPrompterScope scope;
    ZVActionPanel panel;
    buildConflictQuestion(panel, true);
    scope.prompter.alertHandler = [&panel](const platform::AlertRequest &) -> std::optional<platform::AlertAnswer> {
        // Ends the run with 0. The scripted answer that follows would press "Replace" and tick the
        // box, but comes too late to do either.
        panel.close();
        return platform::AlertAnswer{0, true};
    };
    EXPECT_EQ(panel.runModal(), 0);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(panel.checkboxButton()->isChecked());
    // A button press after the run answers nothing and does not crash.
    panel.buttons().first()->click();
    EXPECT_FALSE(panel.isRunning());
}
