/*
 * Draws either the empty-list content or the empty-search line and keeps the login button in step
 * with it. Two hidden flags choose the content: showing one kind sets the other's flag to hidden,
 * and painting tests the empty-list flag first. The text rectangles are measured afresh from the
 * current strings when painting, so a setter only stores its text and asks for a repaint.
 */
#include "views/QNRightNoneQuipsView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "QNBundle.h"
#include "Views/Buttons/ZVButton.h"
#include "platform/NotificationCenter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

QNRightNoneQuipsView::QNRightNoneQuipsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNRightNoneQuipsView"));
    setFocusPolicy(Qt::NoFocus);
    resize(PanelWidth, PanelHeight);
    m_loginButton = new ZVButton(this);
    m_loginButton->setObjectName(QStringLiteral("QNNoneQuipsLoginButton"));
    // A starting place only; the empty-list setter measures the button's title and places it
    // again.
    m_loginButton->setGeometry(206, 246, 148, 35);
    // "#cc000000": black at 80 % opacity.
    m_loginButton->setTextColor(QColor(0, 0, 0, 0xcc));
    m_loginButton->setTarget(this);
    // The action is given by name, so renaming loginButtonAction means changing this string too.
    m_loginButton->setAction("loginButtonAction");
    hide();
}

QRect QNRightNoneQuipsView::frameInPane(const QSize &pane)
{
    // An 800 x 600 pane gives the origin (120, 100). A pane smaller than the panel gives a
    // negative origin, for example x = -30 at width 500, so the panel overhangs both sides
    // equally.
    return QRect(int((pane.width() - PanelWidth) / 2.0), int((pane.height() - PanelHeight) / 2.0), PanelWidth,
                 PanelHeight);
}

QString QNRightNoneQuipsView::titleKeyForList(qint64 listIdentifier)
{
    switch (listIdentifier) {
    case 7:
        return QStringLiteral("QNNoneQuipsSubTitle_Schedule");
    case 8:
        return QStringLiteral("QNNoneQuipsSubTitle_Complete");
    case 9:
        return QStringLiteral("QNNoneQuipsSubTitle_Trash");
    default:
        return QStringLiteral("QNNoneQuipsTitle");
    }
}

void QNRightNoneQuipsView::updateForList(qint64 listIdentifier, bool empty)
{
    // Both settings are read again on each call and not kept, so a login or sync change shows at
    // the next update.
    const platform::UserDefaults &shared = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    const bool loggedIn = !shared.stringForKey(QStringLiteral("ZVCloudUserID")).isEmpty();
    const bool syncOn = shared.boolForKey(QStringLiteral("ZVCloudSyncQuipnotesState"));
    // The flag is turned round, since the setter takes "hidden". List 1 is All, the one list that
    // gets a subtitle and perhaps a button.
    setNoResultHiddenTitleHasLoginHasOpenSyncIsInAllQuips(!empty, QNLocalized(titleKeyForList(listIdentifier)),
                                                          loggedIn, syncOn, listIdentifier == 1);
}

void QNRightNoneQuipsView::updateForSearch(bool found)
{
    setNoSearchResultHidden(found);
}

void QNRightNoneQuipsView::setNoResultHiddenTitleHasLoginHasOpenSyncIsInAllQuips(bool hidden, const QString &title,
                                                                                 bool hasLogin, bool hasOpenSync,
                                                                                 bool isInAllQuips)
{
    setVisible(!hidden);
    m_noResultHidden = hidden;
    // Hiding this content leaves the search flag as it was; only showing it switches the search
    // line off.
    if (!hidden) {
        m_noSearchResultHidden = true;
        m_loginButton->show();
    }
    m_title = title;

    // An empty key means no button. In All, a logged-in user with sync on gets a hint alone, one
    // with sync off gets a hint and a button, and one not logged in gets another hint and button.
    QString buttonKey;
    if (isInAllQuips && hasLogin && hasOpenSync) {
        m_subtitle = QNLocalized(QStringLiteral("QNNoneQuipsSubTitle_HasOpenSync"));
    } else if (isInAllQuips && hasLogin) {
        m_subtitle = QNLocalized(QStringLiteral("QNNoneQuipsSubTitle_NotOpenSync"));
        buttonKey = QStringLiteral("QNNoneQuipsButtonTitle_HasLongin");
    } else if (isInAllQuips) {
        m_subtitle = QNLocalized(QStringLiteral("QNNoneQuipsSubTitle_NotLogin"));
        buttonKey = QStringLiteral("QNNoneQuipsButtonTitle_NotLongin");
    } else {
        m_subtitle.clear();
    }
    // This has the last word on the button's visibility, overriding the show() above when there is
    // no key.
    m_loginButton->setVisible(!buttonKey.isEmpty() && !hidden);
    if (!buttonKey.isEmpty())
        m_loginButton->setTitle(QNLocalized(buttonKey));
    // Has to follow setTitle, because the width read next comes from the new title.
    m_loginButton->sizeToFit();
    const int bw = int(std::ceil(m_loginButton->width()));
    // 556 is the panel width less the 4 added to the button, which keeps it centred: a measured
    // width of 100 gives x = 228 and width 104, with the middle at 280.
    m_loginButton->setGeometry(int((556 - bw) / 2.0), 256, bw + 4, 35);
    update();
}

void QNRightNoneQuipsView::setNoSearchResultHidden(bool hidden)
{
    setVisible(!hidden);
    m_noSearchResultHidden = hidden;
    // The mirror of the empty-list setter: the button belongs to the other content and goes away
    // with it.
    if (!hidden) {
        m_noResultHidden = true;
        m_loginButton->hide();
    }
    update();
}

QSize QNRightNoneQuipsView::textSize(const QString &text, const QFont &font)
{
    // Rounded up so that a fractional text size is not clipped by the integer rectangle.
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QRect QNRightNoneQuipsView::titleRect() const
{
    // The title starts at y = 170, 14 below the icon, which ends at 156.
    const QSize size = textSize(m_title, NSFontTypography::zorviaHugeSmallFont());
    return QRect(int((PanelWidth - size.width()) / 2.0), 170, size.width(), size.height());
}

QRect QNRightNoneQuipsView::subtitleRect() const
{
    const QRect title = titleRect();
    // The subtitle follows the title's height: a title 30 high puts it at y = 200, or at 212 with
    // the Chinese gap below.
    int y = int(std::ceil(title.height() + 170.0));
    // Chinese text needs more air between the two lines.
    if (QNLocalized(QStringLiteral("OK")) == QStringLiteral("确定"))
        y += 12;
    const QSize size = textSize(m_subtitle, NSFontTypography::zorviaNormalFont());
    return QRect(int((PanelWidth - size.width()) / 2.0), y, size.width(), size.height());
}

QRectF QNRightNoneQuipsView::searchTextRect() const
{
    const QSizeF size = QFontMetricsF(NSFontTypography::zorviaHugeSmallFont())
                            .size(Qt::TextSingleLine, QNLocalized(QStringLiteral("QNNoneSearchQuipsTitle")));
    // The 2 extra units give slack, so the eliding in paintEvent does not cut a text that fits.
    const float w = float(size.width() + 2);
    const float h = float(size.height());
    // Centred, then raised by 40: a text 20 high in the 400 high panel starts at y = 150.
    return QRectF((width() - w) / 2.0, (height() - h) / 2.0 - 40, w, h);
}

void QNRightNoneQuipsView::loginButtonAction(QObject *)
{
    platform::NotificationCenter::defaultCenter().post(ZVCloudJumpToLogin);
}

void QNRightNoneQuipsView::paintEvent(QPaintEvent *)
{
    if (!isVisible())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the empty-list content off, only the search line can be drawn; with both off, nothing
    // is.
    if (m_noResultHidden) {
        if (m_noSearchResultHidden)
            return;
        painter.setFont(NSFontTypography::zorviaHugeSmallFont());
        painter.setPen(NSColorTandemoTheme::QNEmptyViewTitleColor());
        const QRectF area = searchTextRect();
        const QString text = QNLocalized(QStringLiteral("QNNoneSearchQuipsTitle"));
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, int(std::ceil(area.width()))));
        return;
    }
    // Asked for at the screen's pixel ratio and scaled into the icon rectangle. Without an icon
    // the texts are still drawn in their places.
    const QPixmap icon = QNBundle::image(QStringLiteral("sidebarLargeIcon"), devicePixelRatioF());
    if (!icon.isNull())
        painter.drawPixmap(iconRect(), icon);
    painter.setFont(NSFontTypography::zorviaHugeSmallFont());
    painter.setPen(NSColorTandemoTheme::QNEmptyViewTitleColor());
    painter.drawText(titleRect(), Qt::AlignCenter | Qt::TextSingleLine, m_title);
    painter.setFont(NSFontTypography::zorviaNormalFont());
    painter.setPen(NSColorTandemoTheme::QNEmptyViewSubTitleColor());
    painter.drawText(subtitleRect(), Qt::AlignCenter | Qt::TextSingleLine, m_subtitle);
}
