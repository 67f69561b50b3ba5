#pragma once
// A read-only label whose text may carry links (runs with NSLinkAttributeName).
// A click on a link asks the action delegate first and otherwise opens the
// link with the desktop. A click on one of the connection guidance's three
// links ("Connect.Scan.QRCode", "Click Here", "Wireless Can't Connect?", as
// localized) is also recorded as the usage event "A400006" with its
// link_type. Over each link the arrow cursor is set. The text is laid out
// afresh for every request; nothing is cached.

#include "Categories/ZVAttributedString.h"
#include "platform/ZVWeakDelegate.h"

#include <QVariant>
#include <QWidget>
#include <functional>

class QMouseEvent;
class QTextLayout;
class ZVHyperlinkTextField;

class ZVHyperlinkTextFieldActionDelegate
{
public:
    virtual ~ZVHyperlinkTextFieldActionDelegate() = default;
    // link is the value as stored in the text (a text or a URL); true when handled.
    virtual bool hyperlinkTextFieldDidClickLinkWithEvent(ZVHyperlinkTextField *field, const QVariant &link,
                                                         QMouseEvent *event) = 0;
};

class ZVHyperlinkTextField : public QWidget
{
    Q_OBJECT
public:
    struct LinkInfo
    {
        qsizetype start = 0;
        qsizetype length = 0;
        QVariant url;
        QRectF rect; // widget coordinates
    };

    explicit ZVHyperlinkTextField(QWidget *parent = nullptr);

    ZVAttributedString attributedStringValue() const { return m_value; }
    void setAttributedStringValue(const ZVAttributedString &value);
    QString stringValue() const { return m_value.string(); }

    ZVHyperlinkTextFieldActionDelegate *actionDelegate() const { return m_actionDelegate.get(); }
    void setActionDelegate(ZVHyperlinkTextFieldActionDelegate *delegate) { m_actionDelegate.set(delegate); }

    // One record per rectangle a link occupies, in text order; empty without links.
    QList<LinkInfo> hyperlinkInfos() const;
    // The text as it is laid out (the field's font where the text has none at its start).
    ZVAttributedString measuredText() const;
    QRectF titleRect() const;

    // Where clicks on the three guidance links are recorded, and how links are
    // opened; by default the usage log and the desktop.
    using EventRecorder = std::function<void(const QString &eventId, const QVariantMap &data)>;
    static void setEventRecorder(EventRecorder recorder);
    static void setLinkOpener(std::function<void(const QUrl &)> opener);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutText(QTextLayout &layout) const;
    void resetHyperlinkCursorRects(const QPointF &position);

    ZVAttributedString m_value;
    ZVWeakDelegate<ZVHyperlinkTextFieldActionDelegate> m_actionDelegate;
};
