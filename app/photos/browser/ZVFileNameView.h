#pragma once
// The name label under a grid tile: one centred line, optionally followed by
// a count as " (n)" in grey and preceded by a small icon, on a rounded
// selection background when selected (blue in the key window, grey
// otherwise). The text is cut in the middle when the label is too narrow;
// attributedTitle() is the whole text as drawn at full width, so owners size
// the label from it.
//
// Two looks share the class. The album look (the default; album tiles) draws
// in the theme's normal font in black. The file look (file tiles) draws in the
// theme's data font in a dark grey, the name of a protected system file in
// red and of a hidden file in the light cell colour, asking the tile it sits
// in (a "ZVFileItemView" with the boolean properties "isKeyItem" and
// "isHiddenFile"); a selected label is always white.
//
// The label carries an input field (ZVFileNameTextField), hidden until an
// owner opens it with prepareInputUsingDefaultTitleListeningChangeCallback
// and closed again with cancelInput. Setting the title, count or padding does
// not redraw; the owner does. Main thread only.

#include "Categories/ZVAttributedString.h"
#include "photos/browser/ZVFileNameTextField.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class ZVFileNameView : public QWidget
{
    Q_OBJECT
public:
    enum class Look { Album, File };

    explicit ZVFileNameView(QWidget *parent = nullptr);

    Look look() const { return m_look; }
    void setLook(Look look) { m_look = look; }
    qreal paddingX() const { return m_paddingX; }
    void setPaddingX(qreal padding) { m_paddingX = padding; }
    // Stored only.
    qreal paddingY() const { return m_paddingY; }
    void setPaddingY(qreal padding) { m_paddingY = padding; }
    bool showNumber() const { return m_showNumber; }
    void setShowNumber(bool show) { m_showNumber = show; }
    QString title() const { return m_title; }
    // Also puts the title into the input field.
    void setTitle(const QString &title);
    quint64 number() const { return m_number; }
    void setNumber(quint64 number) { m_number = number; }
    QImage icon() const { return m_icon; }
    // A new icon also makes its white copy for the selected look, and redraws.
    void setIcon(const QImage &icon);
    QImage iconHighlight() const { return m_iconHighlight; }
    bool selected() const { return m_selected; }
    // Redraws when the value changes.
    void setSelected(bool selected);

    // The flags of the file tile the label sits in; false anywhere else.
    bool isKeyItem() const;
    bool isHiddenFile() const;

    // The shared attributes of the file look: data font, grey 0.316.
    static const QVariantMap &titleAttribute();
    // "title (count)" with the count grey unless selected; the title alone without the count.
    ZVAttributedString attributedTitle() const;
    // The colour the title is drawn in, by the look's rules.
    QColor titleColor() const;
    // The size of attributedTitle() on one line, with the icon's width and gap when one is set.
    QSizeF attributedTitleSize() const;
    // Where a text of that size is drawn (file look).
    QRectF titleRectForAttString(const QSizeF &textSize) const;
    // Fits the label around its text (file look rules); keeps the origin.
    void sizeToFit();

    ZVFileNameTextField *inputField() const { return m_inputField; }
    // Shows the input field with the default text (the title when empty),
    // reporting every change to the block, and gives it the keyboard.
    void prepareInputUsingDefaultTitleListeningChangeCallback(const QString &defaultTitle,
                                                              std::function<void(const QString &)> callback);
    // Hides the input field and forgets the block.
    void cancelInput();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintAlbumLook(QPainter &painter);
    void paintFileLook(QPainter &painter);

    Look m_look = Look::Album;
    qreal m_paddingX = 0;
    qreal m_paddingY = 0;
    bool m_showNumber = false;
    QString m_title;
    quint64 m_number = 0;
    QImage m_icon;
    QImage m_iconHighlight;
    bool m_selected = false;
    QPointer<ZVFileNameTextField> m_inputField;
};
