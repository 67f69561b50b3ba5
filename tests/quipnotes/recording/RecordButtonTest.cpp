// The record button: ordinary clicks or press-to-speak, and the pictures of
// the recording state by language with their fallback.
#include "../page/PageTestSupport.h"
#include "QNBundle.h"
#include "platform/Localization.h"
#include "support/TestSupport.h"
#include "views/QNInputView.h"
#include "views/QNRecordButton.h"
#include "views/QNRightCellArtwork.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in for the button's target, counting the actions and keeping the last sender. The button
// knows the method only by name, so it must be invokable through Qt's meta-object; with Q_OBJECT
// in a .cpp file, that takes the .moc include at the end.
class Receiver : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void recordButtonAction(QObject *sender)
    {
        ++actions;
        lastSender = sender;
    }
    int actions = 0;
    QObject *lastSender = nullptr;
};

class RecordButtonTest : public ::testing::Test
{
protected:
    RecordButtonTest()
    {
        button.resize(54, 60);
        button.setTarget(&receiver);
        // The name has to match the receiver's method exactly, as the compiler does not check it.
        // The receiver is declared before the button and so outlives it.
        button.setAction(QByteArrayLiteral("recordButtonAction"));
    }
    Receiver receiver;
    QNRecordButton button;
};

TEST_F(RecordButtonTest, WithoutPressToSpeakAClickSendsTheActionOnceOnRelease)
{
    QTest::mousePress(&button, Qt::LeftButton);
    // The press alone sends nothing; in this mode the action waits for the release.
    EXPECT_EQ(receiver.actions, 0);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(receiver.actions, 1);
    EXPECT_EQ(receiver.lastSender, &button);
}

// One press and release count as two actions here, one to start and one to stop, where an ordinary
// click counts as one.
TEST_F(RecordButtonTest, PressToSpeakStartsOnThePressAndStopsOnItsRelease)
{
    button.setUsePressSpeakFeature(true);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(receiver.actions, 1);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(receiver.actions, 2);
    // A release without its press sends nothing.
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(receiver.actions, 2);
}

// The press is dropped in both states, and its release must then send nothing either, or a stop
// would arrive without a start.
TEST_F(RecordButtonTest, PressToSpeakSwallowsThePressOfADisabledOrRecordingButton)
{
    button.setUsePressSpeakFeature(true);
    button.setRecording(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(receiver.actions, 0);
    // Recording is switched off again so that in the second half only the disabled state can hold
    // the action back.
    button.setRecording(false);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(receiver.actions, 0);
}

// A bundle of our own: a recording picture in English only.
class RecordButtonImagesTest : public ::testing::Test
{
protected:
    RecordButtonImagesTest()
    {
        // The width tells which file was loaded: 10 and 11 are the English normal and pressed
        // pictures, 20 and 21 the Chinese ones.
        resources.writeFile(QStringLiteral("images/Quipnote_语音完成Button_en_normal.svg"), svg(10));
        resources.writeFile(QStringLiteral("images/Quipnote_语音完成Button_en_pressed.svg"), svg(11));
        resources.writeFile(QStringLiteral("images/Quipnote_语音完成Button_zh_normal.svg"), svg(20));
        resources.writeFile(QStringLiteral("images/Quipnote_语音完成Button_zh_pressed.svg"), svg(21));
        QNBundle::setResourcesPath(resources.path());
    }
    ~RecordButtonImagesTest() override
    {
        // Resources path and language are set for the whole process, so both are put back for the
        // tests that follow.
        QNBundle::setResourcesPath(QString());
        platform::Localization::setLanguage(QString());
    }
    // A picture told apart by its width.
    static QByteArray svg(int width)
    {
        return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"60\"/>")
            .arg(width)
            .toUtf8();
    }
    testsupport::TempDir resources;
};

TEST_F(RecordButtonImagesTest, TheRecordingPicturesFollowTheLanguageAndFallBackToChinese)
{
    EXPECT_EQ(QNRecordButton::recordingImage(QStringLiteral("en"), false).width(), 10);
    EXPECT_EQ(QNRecordButton::recordingImage(QStringLiteral("en"), true).width(), 11);
    // The bundle has no German picture, so the widths 20 and 21 prove the fallback to the Chinese
    // ones, separately for normal and pressed.
    EXPECT_EQ(QNRecordButton::recordingImage(QStringLiteral("de"), false).width(), 20);
    EXPECT_EQ(QNRecordButton::recordingImage(QStringLiteral("de"), true).width(), 21);
    platform::Localization::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(QNRecordButton::currentLanguageCode(), QStringLiteral("zh"));
}

TEST_F(RecordButtonImagesTest, TheInputBarShowsTheRecordingStateAndResetsToTheIdlePictures)
{
    // The language is chosen before the input bar is made, so its button shows the English
    // pictures, 10 and 11 wide.
    platform::Localization::setLanguage(QStringLiteral("en"));
    QNInputView input;
    QNRecordButton *button = input.recordButton();
    EXPECT_FALSE(button->usePressSpeakFeature());
    button->showRecordingImages();
    EXPECT_TRUE(button->recording());
    EXPECT_EQ(button->image().width(), 10);
    EXPECT_EQ(button->alternateImage().width(), 11);
    // While recording the button has no disabled picture; the reset below brings back all three
    // idle ones, numbered 0 for normal, 1 for pressed and 2 for disabled.
    EXPECT_TRUE(button->disableImage().isNull());
    input.resetRecordButton();
    EXPECT_FALSE(button->recording());
    EXPECT_EQ(button->image(), QNRightCellArtwork::recordButtonImage(0));
    EXPECT_EQ(button->alternateImage(), QNRightCellArtwork::recordButtonImage(1));
    EXPECT_EQ(button->disableImage(), QNRightCellArtwork::recordButtonImage(2));
}

// Runs without the fixture above, so the pictures come from the real bundle and not from the small
// one written there. No picture exists for "xx", which forces the fallback; its size of 54 x 60 is
// the one the button has in the tests above.
TEST(RecordButtonBundleTest, TheBundleCarriesTheChineseRecordingPicturesEveryLanguageFallsBackTo)
{
    pagetest::BundleTexts texts;
    for (bool pressed : {false, true}) {
        const QImage image = QNRecordButton::recordingImage(QStringLiteral("xx"), pressed);
        EXPECT_EQ(image.size(), QSize(54, 60));
    }
}

} // namespace

#include "RecordButtonTest.moc"
