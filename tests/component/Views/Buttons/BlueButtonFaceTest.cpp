// The blue face of the primary buttons, read from the pixels: each state
// fills its border and body with its own opaque pair of theme colours, and
// the pressed face runs from its start colour at the bottom edge upward
// while the others run from the top edge down. The same face is drawn by
// the blue style of the plain button and by the blue button itself.
#include "Views/Buttons/ZVBlueButton.h"
#include "Views/Buttons/ZVButton.h"
#include "component/Views/ControlsTestSupport.h"
#include "support/CaseName.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using controlstest::near;

namespace {

QColor hsb(qreal hue, qreal saturation, qreal brightness)
{
    return QColor::fromHsvF(float(hue / 360.0), float(saturation), float(brightness));
}

// A colour with its saturation lowered and its brightness raised, as the
// disabled face derives its colours.
QColor paler(const QColor &color, qreal saturation, qreal brightness)
{
    float h, s, v, a;
    color.getHsvF(&h, &s, &v, &a);
    return QColor::fromHsvF(h, float(s - saturation), float(v + brightness), a);
}

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    const auto channel = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()));
}

enum class State { Normal, Pressed, Disabled };

struct FaceCase
{
    const char *name;
    bool blueButtonClass; // ZVBlueButton, else ZVButton in its blue style
    State state;
    // Start and end colours of the border and body gradients.
    QColor borderStart, borderEnd, bodyStart, bodyEnd;
    bool startAtBottom; // "up": the start colour lies on the bottom edge
};

const QColor kBorderColor = hsb(221, 0.69, 0.84);
const QColor kTopColor = QColor(111, 151, 231);
const QColor kBottomColor = QColor(92, 129, 227);

const FaceCase kNormal{"normal",
                       true,
                       State::Normal,
                       hsb(225, 0.74, 0.93),
                       hsb(229, 0.83, 0.89),
                       hsb(222, 0.56, 0.96),
                       hsb(224, 0.67, 0.94),
                       false};
const FaceCase kPressed{"pressed",
                        true,
                        State::Pressed,
                        hsb(229, 0.87, 0.87),
                        hsb(229, 0.82, 0.9),
                        hsb(225, 0.72, 0.93),
                        hsb(224, 0.66, 0.94),
                        true};
const FaceCase kDisabled{"disabled",
                         true,
                         State::Disabled,
                         paler(kBorderColor, 0.38, 0.1),
                         paler(kBorderColor, 0.385, 0.1),
                         paler(kTopColor, 0.21, 0.09),
                         paler(kBottomColor, 0.212, 0.09),
                         false};

FaceCase onPlainButton(FaceCase c, const char *name)
{
    c.name = name;
    c.blueButtonClass = false;
    return c;
}

class BlueFaceTest : public ::testing::TestWithParam<FaceCase>
{
};

constexpr int kWidth = 120;
constexpr int kHeight = 40;

QImage renderFace(const FaceCase &c)
{
    QWidget window;
    window.resize(kWidth + 20, kHeight + 20);
    QPushButton *button = nullptr;
    if (c.blueButtonClass) {
        button = new ZVBlueButton(&window);
    } else {
        auto *plain = new ZVButton(&window);
        plain->setBlue(true);
        button = plain;
    }
    button->setGeometry(10, 10, kWidth, kHeight);
    button->setEnabled(c.state != State::Disabled);
    button->setDown(c.state == State::Pressed);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return controlstest::render(*button);
}

// The gradient's colour at a pixel row of a shape spanning [top, bottom).
QColor expectedAt(const QColor &start, const QColor &end, bool startAtBottom, int row, qreal top, qreal bottom)
{
    const qreal t = (row + 0.5 - top) / (bottom - top);
    return mix(start, end, startAtBottom ? 1 - t : t);
}

} // namespace

TEST_P(BlueFaceTest, BorderAndBodyShowTheThemeGradientsOpaqueAndTheRightWayRound)
{
    const FaceCase &c = GetParam();
    const QImage face = renderFace(c);
    const int x = kWidth / 2;
    // The body spans the bounds inset by 1; rows 1 and kHeight - 2 hold the
    // light top line and the body's own edge, so rows inside are read.
    for (int row : {4, kHeight / 2, kHeight - 4}) {
        const QColor seen = face.pixelColor(x, row);
        const QColor wanted = expectedAt(c.bodyStart, c.bodyEnd, c.startAtBottom, row, 1, kHeight - 1);
        EXPECT_EQ(seen.alpha(), 255) << "body row " << row << " is opaque";
        EXPECT_TRUE(near(seen, wanted, 3))
            << "body row " << row << ": " << seen.name().toStdString() << " wanted " << wanted.name().toStdString();
    }
    // The border is the ring between the outer and the inner shape: read on
    // the left edge, where it runs the whole height.
    for (int row : {8, kHeight / 2, kHeight - 8}) {
        const QColor seen = face.pixelColor(0, row);
        const QColor wanted = expectedAt(c.borderStart, c.borderEnd, c.startAtBottom, row, 0, kHeight);
        EXPECT_EQ(seen.alpha(), 255) << "border row " << row << " is opaque";
        EXPECT_TRUE(near(seen, wanted, 3))
            << "border row " << row << ": " << seen.name().toStdString() << " wanted " << wanted.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(States, BlueFaceTest,
                         ::testing::Values(kNormal, kPressed, kDisabled, onPlainButton(kNormal, "plain_normal"),
                                           onPlainButton(kPressed, "plain_pressed"),
                                           onPlainButton(kDisabled, "plain_disabled")),
                         testsupport::CaseName());
