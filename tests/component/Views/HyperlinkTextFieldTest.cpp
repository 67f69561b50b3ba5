// The hyperlink label: link records as laid out, clicks that ask the
// delegate, open the link, and count the guidance links.
#include "Categories/NSFont+Typography.h"
#include "Views/ZVHyperlinkTextField.h"
#include "platform/Localization.h"

#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Records each link it is asked about and answers with the preset value. True means the click is
// dealt with, and the label then does not open the link.
struct Delegate : ZVHyperlinkTextFieldActionDelegate
{
    bool hyperlinkTextFieldDidClickLinkWithEvent(ZVHyperlinkTextField *, const QVariant &link, QMouseEvent *) override
    {
        links.append(link);
        return handles;
    }
    bool handles = true;
    QVariantList links;
};

// Shows a label whose text ends in a link, and collects what the label reports. It is a plain
// struct, so that a test can pass its own text and build several.
struct Fixture
{
    Fixture(const QString &before, const QString &linkText, const QVariant &link, int width = 360)
    {
        // Both hooks are static, shared by all labels, so the most recently built fixture receives
        // the calls.
        ZVHyperlinkTextField::setEventRecorder([this](const QString &id, const QVariantMap &data) {
            events.append({id, data});
        });
        ZVHyperlinkTextField::setLinkOpener([this](const QUrl &url) { opened.append(url); });
        ZVAttributedString text(before + linkText);
        // An invalid variant leaves the text without a link. With "Read the " and "guide" the link
        // covers 5 characters from position 9.
        if (link.isValid())
            text.addAttributeValueRange(NSLinkAttributeName, link, before.size(), linkText.size());
        field = new ZVHyperlinkTextField(&window);
        field->setGeometry(0, 0, width, 80);
        field->setAttributedStringValue(text);
        window.resize(width + 20, 100);
        window.show();
        // ASSERT macros return from the function, which a constructor does not allow, so this is
        // an EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~Fixture()
    {
        // The hooks capture this fixture and would otherwise point to a destroyed object.
        ZVHyperlinkTextField::setEventRecorder(nullptr);
        ZVHyperlinkTextField::setLinkOpener(nullptr);
    }
    void clickLink(int record = 0)
    {
        const auto infos = field->hyperlinkInfos();
        // On failure this leaves only clickLink, and the calling test continues.
        ASSERT_GT(infos.size(), record);
        QTest::mouseClick(field, Qt::LeftButton, {}, infos[record].rect.center().toPoint());
    }
    QWidget window;
    ZVHyperlinkTextField *field = nullptr;
    QList<QPair<QString, QVariantMap>> events;
    QList<QUrl> opened;
};

} // namespace

TEST(HyperlinkTextField, GuidanceLinkIsCountedBeforeTheDelegateHandlesIt)
{
    Fixture f(QStringLiteral("Phone not found? "), platform::L(QStringLiteral("Click Here")),
              QStringLiteral("usb-help"));
    Delegate delegate;
    f.field->setActionDelegate(&delegate);
    f.clickLink();
    ASSERT_EQ(f.events.size(), 1);
    EXPECT_EQ(f.events[0].first, QStringLiteral("A400006"));
    EXPECT_EQ(f.events[0].second.value(QStringLiteral("link_type")).toInt(), 1);
    EXPECT_EQ(delegate.links, QVariantList{QStringLiteral("usb-help")});
    // The delegate answers true by default, so the click is counted but nothing is opened.
    EXPECT_TRUE(f.opened.isEmpty());
}

TEST(HyperlinkTextField, EachGuidanceTextHasItsLinkType)
{
    struct Case
    {
        QString text;
        int linkType;
    };
    const Case cases[] = {{platform::L(QStringLiteral("Connect.Scan.QRCode")), 0},
                          {platform::L(QStringLiteral("Click Here")), 1},
                          {platform::L(QStringLiteral("Wireless Can't Connect?")), 2}};
    for (const Case &c : cases) {
        // Every case has the same link value, so only the text can decide the type. A new fixture
        // each time keeps the event count at one.
        Fixture f(QStringLiteral("See: "), c.text, QStringLiteral("x"));
        f.clickLink();
        ASSERT_EQ(f.events.size(), 1) << c.text.toStdString();
        EXPECT_EQ(f.events[0].second.value(QStringLiteral("link_type")).toInt(), c.linkType);
    }
}

TEST(HyperlinkTextField, UnhandledUrlLinkOpensAndIsNotCounted)
{
    // The address is given once as a string and once as a QUrl, and both must open the same URL.
    for (const QVariant &link : {QVariant(QStringLiteral("https://example.com/help")),
                                 QVariant(QUrl(QStringLiteral("https://example.com/help")))}) {
        Fixture f(QStringLiteral("Read the "), QStringLiteral("guide"), link);
        Delegate delegate;
        delegate.handles = false;
        f.field->setActionDelegate(&delegate);
        f.clickLink();
        EXPECT_EQ(delegate.links.size(), 1);
        EXPECT_EQ(f.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/help"))});
        EXPECT_TRUE(f.events.isEmpty());
    }
}

TEST(HyperlinkTextField, ClicksOffTheLinkAndTextWithoutLinksDoNothing)
{
    Fixture f(QStringLiteral("Plain words then "), QStringLiteral("link"), QStringLiteral("https://example.com"));
    QTest::mouseClick(f.field, Qt::LeftButton, {}, QPoint(6, 8));
    // Still inside the 360 by 80 field, but away from the text.
    QTest::mouseClick(f.field, Qt::LeftButton, {}, QPoint(350, 70));
    EXPECT_TRUE(f.opened.isEmpty());

    // Takes over the shared hooks, which is why the first fixture's result is checked before this
    // point.
    Fixture plain(QStringLiteral("No links here"), QString(), QVariant());
    EXPECT_TRUE(plain.field->hyperlinkInfos().isEmpty());
    QTest::mouseClick(plain.field, Qt::LeftButton, {}, QPoint(10, 8));
    EXPECT_TRUE(plain.opened.isEmpty());
}

TEST(HyperlinkTextField, WrappedLinkGivesOneRecordPerLine)
{
    Fixture f(QStringLiteral("Start "), QStringLiteral("a link long enough to wrap over two lines"),
              QStringLiteral("https://example.com"), 150);
    const auto infos = f.field->hyperlinkInfos();
    ASSERT_GE(infos.size(), 2);
    // Each record carries the range of the whole link, not of its own line; only the rectangles
    // differ.
    EXPECT_EQ(infos[0].start, infos[1].start);
    EXPECT_EQ(infos[0].length, infos[1].length);
    EXPECT_LT(infos[0].rect.y(), infos[1].rect.y());
    f.clickLink(1);
    EXPECT_EQ(f.opened.size(), 1);
}

TEST(HyperlinkTextField, TextWithoutFontIsMeasuredInTheFieldsFont)
{
    Fixture f(QString(), QStringLiteral("link"), QStringLiteral("https://example.com"));
    QFont big = NSFontTypography::zorviaLargePlusFont();
    big.setPixelSize(30);
    // The font is set after the text, so the measurement has to follow the field's current font
    // for characters that carry none.
    f.field->setFont(big);
    EXPECT_EQ(f.field->measuredText().fontAtIndex(0).pixelSize(), 30);
    EXPECT_GT(f.field->hyperlinkInfos().first().rect.height(), 30);
}
