#pragma once
// A borderless text-only button: its title is drawn in the text colour and,
// while pressed, in the highlight colour. Both drawn titles are rebuilt when
// the title, the alignment or either colour changes; a font change alone does
// not rebuild them. Target and action are the platform button's (clicked()).

#include "Categories/ZVAttributedString.h"

#include <QPushButton>

class ZVTextButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZVTextButton(QWidget *parent = nullptr);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor highlightTextColor() const { return m_highlightTextColor; }
    void setHighlightTextColor(const QColor &color);
    void setTitle(const QString &title);
    QString title() const { return text(); }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    void updateColorText();

    ZVAttributedString attributedTitle() const { return m_attributedTitle; }
    ZVAttributedString attributedAlternateTitle() const { return m_attributedAlternateTitle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_textColor;
    QColor m_highlightTextColor;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    ZVAttributedString m_attributedTitle;
    ZVAttributedString m_attributedAlternateTitle;
};
