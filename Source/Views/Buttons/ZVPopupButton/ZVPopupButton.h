#pragma once
// A pop-up menu button: it shows the title and icon of its selected item and,
// when pressed, opens the list of all its items (title, optional icon, a
// check mark on the selected one) in an arrow popover hanging from its
// bottom-right corner. Picking a row closes the list, makes that item the
// button's title, icon and tool tip, and then reports the index through
// didSelectedIndexBlock (also when the picked item was already selected).
// A list closed without a pick reports nothing. Each opening builds the list
// afresh from the items. Geometry of the drawing is bottom-left, as in the
// base button.

#include "Views/Buttons/ZVPopupButton/ZVBaseButton.h"

#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class ZVArrowPopover;
class ZVPopupButtonContentView;

// One row of the list.
class ZVPopupButtonItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 41;

    explicit ZVPopupButtonItem(QWidget *parent = nullptr);

    bool highlight() const { return m_highlight; }
    void setHighlight(bool highlight) { m_highlight = highlight; }
    bool selected() const { return m_selected; }
    // Redraws only when the value changes.
    void setSelected(bool selected);
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    QImage imageCheck() const { return m_imageCheck; }

    ZVAttributedString attributedStringValue() const;
    // Room for the icon, the title and the check mark, each with its gap.
    qreal itemWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_highlight = false;
    bool m_selected = false;
    QString m_title;
    QImage m_image;
    QImage m_imageCheck;
};

// The list: one row per item record, the first at the top, all as wide as the widest.
class ZVPopupButtonContentView : public QWidget
{
    Q_OBJECT
public:
    using SelectBlock = std::function<void(qint64 index, const QString &title, const QImage &icon)>;

    explicit ZVPopupButtonContentView(const QList<QVariantMap> &buttons, QWidget *parent = nullptr);
    ~ZVPopupButtonContentView() override;

    QList<ZVPopupButtonItem *> items() const { return m_items; }
    void setDidSelectItemIndexBlock(SelectBlock block) { m_didSelectItemIndexBlock = std::move(block); }

    qreal updateContentWidth();
    void layoutItems();
    void didSelectItem(ZVPopupButtonItem *item);
    // Marks the row at the index; an index out of range marks none.
    void selectItemByIndex(qint64 index);

private:
    QList<ZVPopupButtonItem *> m_items;
    SelectBlock m_didSelectItemIndexBlock;
};

class ZVPopupButton : public ZVBaseButton
{
    Q_OBJECT
public:
    explicit ZVPopupButton(QWidget *parent = nullptr);

    // Records have "title" and, with an icon, "image". The first item also
    // becomes the button's title and image; the selection stays.
    void addItemWithTitleIconImage(const QString &title, const QImage &icon = QImage());
    void removeAllItems();
    QList<QVariantMap> buttons() const { return m_buttons; }

    qint64 selectedIndex() const { return m_selectedIndex; }
    // Ignored when equal to the current index or out of range.
    void setSelectedIndex(qint64 index);
    std::function<void(qint64)> didSelectedIndexBlock() const { return m_didSelectedIndexBlock; }
    void setDidSelectedIndexBlock(std::function<void(qint64)> block) { m_didSelectedIndexBlock = std::move(block); }
    bool drawDropdownArrowIcon() const { return m_drawDropdownArrowIcon; }
    void setDrawDropdownArrowIcon(bool draw) { m_drawDropdownArrowIcon = draw; }

    ZVArrowPopover *popover() const { return m_popover; }
    // The list while it is open.
    ZVPopupButtonContentView *contentView() const { return m_contentView; }
    // The point the list hangs from: the bottom-right corner, in the window's bottom-left space.
    QPointF anchorPoint() const;
    // The popover position used for a best-position answer: 10 stays, all else becomes 8.
    static quint64 positionForBest(quint64 best);

    void sizeToFit();
    void drawRect(QPainter &painter) override;
    Q_INVOKABLE void popoverDidClose(ZVArrowPopover *popover);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick(qint64 index, const QString &title, const QImage &icon);
    void closeList();

    QList<QVariantMap> m_buttons;
    QPointer<ZVArrowPopover> m_popover;
    QPointer<ZVPopupButtonContentView> m_contentView;
    bool m_drawDropdownArrowIcon = true;
    qint64 m_selectedIndex = 0;
    std::function<void(qint64)> m_didSelectedIndexBlock;
    // A press on the button while the list is open: the popover closes on it
    // before the button sees it, and the button must not open the list again.
    bool m_pressWhileOpen = false;
};
