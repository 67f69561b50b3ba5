/*
 * Lays out an attributed string with QTextLayout, paints it, and maps mouse positions back to the
 * links in it. Painting, hovering and clicking each build their own layout through layoutText, so
 * they agree on line breaks as long as text, font and width are unchanged. A click goes from a
 * point to a character index, then to a link run, and from there to the event recorder, the action
 * delegate and last the link opener. The recorder and the opener are shared by all fields of the
 * program, not held per field.
 */
#include "Views/ZVHyperlinkTextField.h"

#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVViewDrawing.h"
#include "platform/Localization.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QUrl>

namespace {

ZVHyperlinkTextField::EventRecorder &eventRecorder()
{
    // Built on first use and returned by reference, so the setter can replace it for the whole
    // program.
    static ZVHyperlinkTextField::EventRecorder recorder;
    return recorder;
}

std::function<void(const QUrl &)> &linkOpener()
{
    static std::function<void(const QUrl &)> opener;
    return opener;
}

void recordEvent(const QString &eventId, const QVariantMap &data)
{
    // An empty std::function tests false, so the shared reporter is used until a recorder is set,
    // and again after an empty one is set.
    if (eventRecorder())
        eventRecorder()(eventId, data);
    else
        FRLog::sharedReporter()->logEventEventData(eventId, data);
}

void openLink(const QUrl &url)
{
    if (linkOpener())
        linkOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

} // namespace

ZVHyperlinkTextField::ZVHyperlinkTextField(QWidget *parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on a plain hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void ZVHyperlinkTextField::setEventRecorder(EventRecorder recorder)
{
    eventRecorder() = std::move(recorder);
}

void ZVHyperlinkTextField::setLinkOpener(std::function<void(const QUrl &)> opener)
{
    linkOpener() = std::move(opener);
}

void ZVHyperlinkTextField::setAttributedStringValue(const ZVAttributedString &value)
{
    m_value = value;
    // No layout is kept between calls, so a repaint is all that a new text needs.
    update();
}

QRectF ZVHyperlinkTextField::titleRect() const
{
    // The label's text area: the bounds less a 2-point margin at the sides.
    return QRectF(rect()).adjusted(2, 0, -2, 0);
}

ZVAttributedString ZVHyperlinkTextField::measuredText() const
{
    ZVAttributedString text = m_value;
    // Only the first character decides: when it carries no font, the field's font is applied to
    // the whole range, even if a later run has its own.
    if (!text.isEmpty() && !text.attributesAtIndex(0).contains(NSFontAttributeName))
        text.addAttributeValueRange(NSFontAttributeName, font(), 0, text.length());
    return text;
}

// Fills the caller's layout. Lines are stacked from y = 0 in layout coordinates and the layout as
// a whole is then moved to titleRect's corner, so callers add or subtract layout.position() to
// convert to and from widget coordinates.
void ZVHyperlinkTextField::layoutText(QTextLayout &layout) const
{
    const ZVAttributedString text = measuredText();
    layout.setText(text.string());
    layout.setFont(text.isEmpty() ? font() : text.fontAtIndex(0));
    layout.setFormats(text.formats());
    QTextOption option;
    // Breaks between words, and inside a word only when it does not fit on a line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QRectF area = titleRect();
    layout.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width comes first: setting it fills the line with text, and only then is the height
        // known for placing the next line.
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    layout.setPosition(area.topLeft());
}

QList<ZVHyperlinkTextField::LinkInfo> ZVHyperlinkTextField::hyperlinkInfos() const
{
    QList<LinkInfo> infos;
    if (m_value.isEmpty())
        return infos;
    QTextLayout layout;
    layoutText(layout);
    // Runs of one link value, however the other attributes split them.
    qsizetype start = 0;
    // Each pass takes the longest run of characters with an equal link value. Runs without a link
    // are walked too, but add no record. Neighbouring links with the same value count as one.
    while (start < m_value.length()) {
        const QVariant value = m_value.attributesAtIndex(start).value(NSLinkAttributeName);
        qsizetype end = start + 1;
        while (end < m_value.length() && m_value.attributesAtIndex(end).value(NSLinkAttributeName) == value)
            ++end;
        if (value.isValid() && !value.isNull()) {
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                // Cuts the link to the part on this line. A link over characters 5 to 14 with a
                // line break at 10 gives 5..10 on the first line and 10..15 on the second.
                const qsizetype from = std::max<qsizetype>(start, line.textStart());
                const qsizetype to = std::min<qsizetype>(end, line.textStart() + line.textLength());
                if (from >= to)
                    continue;
                // In right-to-left text x falls as the index rises, hence the min and abs below.
                const qreal x1 = line.cursorToX(int(from)), x2 = line.cursorToX(int(to));
                const QRectF r(layout.position().x() + std::min(x1, x2), layout.position().y() + line.y(),
                               std::abs(x2 - x1), line.height());
                // Start and length describe the whole link in each record; only the rectangle
                // belongs to the one line.
                infos.append({start, end - start, value, r});
            }
        }
        start = end;
    }
    return infos;
}

void ZVHyperlinkTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QTextLayout layout;
    layoutText(layout);
    painter.setPen(palette().color(QPalette::WindowText));
    // The layout already carries its position, so the extra offset is zero.
    layout.draw(&painter, QPointF());
}

void ZVHyperlinkTextField::resetHyperlinkCursorRects(const QPointF &position)
{
    for (const LinkInfo &info : hyperlinkInfos()) {
        if (info.rect.contains(position)) {
            setCursor(Qt::ArrowCursor);
            return;
        }
    }
    // Off every link the field falls back to the cursor it inherits from its parent.
    unsetCursor();
}

void ZVHyperlinkTextField::mouseMoveEvent(QMouseEvent *event)
{
    resetHyperlinkCursorRects(event->position());
}

void ZVHyperlinkTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can move the line breaks, so the whole text is painted again.
    update();
}

void ZVHyperlinkTextField::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_value.isEmpty())
        return;
    QTextLayout layout;
    layoutText(layout);
    // From here on the point is in layout coordinates, as the line positions are.
    const QPointF p = event->position() - layout.position();
    if (!layout.boundingRect().contains(p))
        return;
    qsizetype index = -1;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (p.y() >= line.y() && p.y() < line.y() + line.height()) {
            // Right of the last glyph there is no character, yet xToCursor would still answer the
            // nearest one, and a link ending the line would react to clicks in the blank space.
            if (p.x() > line.naturalTextWidth())
                return;
            // CursorOnCharacter answers the character under the point rather than the nearest gap
            // between two characters.
            index = line.xToCursor(p.x(), QTextLine::CursorOnCharacter);
            break;
        }
    }
    // Stays -1 when no line holds the point; an index equal to the length is the end position,
    // which has no character.
    if (index < 0 || index >= m_value.length())
        return;
    const QList<LinkInfo> infos = hyperlinkInfos();
    // A wrapped link has several records with the same start, length and value, so the first match
    // is enough.
    const auto hit = std::find_if(infos.begin(), infos.end(), [index](const LinkInfo &info) {
        return info.start <= index && index < info.start + info.length;
    });
    if (hit == infos.end())
        return;
    const QString linkText = m_value.string().mid(hit->start, hit->length);
    ZVLogger::debug(QStringLiteral("self.stringValue=%1, substringWithRange=%2").arg(stringValue(), linkText));
    const struct
    {
        const char *key;
        int linkType;
    } guidanceLinks[] = {{"Connect.Scan.QRCode", 0}, {"Click Here", 1}, {"Wireless Can't Connect?", 2}};
    // The whole link text must equal the localized label, and the first match ends the search, so
    // a click records at most one event. This runs before the delegate is asked, so clicks the
    // delegate handles are recorded too.
    for (const auto &link : guidanceLinks) {
        const QString localized = platform::L(QString::fromUtf8(link.key));
        if (linkText == localized) {
            ZVLogger::debug(QStringLiteral("ZVHyperlinkTextField, %1").arg(localized));
            recordEvent(QStringLiteral("A400006"), {{QStringLiteral("link_type"), link.linkType}});
            break;
        }
    }
    if (ZVHyperlinkTextFieldActionDelegate *d = actionDelegate()) {
        if (d->hyperlinkTextFieldDidClickLinkWithEvent(this, hit->url, event))
            return;
    }
    // A stored QUrl is used as it is and a string is parsed strictly; a value of another type
    // leaves the URL empty, and nothing opens.
    QUrl url;
    if (hit->url.typeId() == QMetaType::QUrl)
        url = hit->url.toUrl();
    else if (hit->url.typeId() == QMetaType::QString)
        url = QUrl(hit->url.toString(), QUrl::StrictMode);
    // A text such as "example.com/a" parses as a relative URL without a scheme and is not opened.
    if (url.isValid() && !url.isEmpty() && !url.scheme().isEmpty())
        openLink(url);
}
