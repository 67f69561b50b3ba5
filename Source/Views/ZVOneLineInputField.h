#pragma once
// The common base of the bordered one-line inputs (account and password): it
// owns no text field itself but holds what both draw and lay out by: the
// three stretchable borders (normal, focus, error), the error message shown
// in a red badge at the right end, and three flags: error state, focus state
// and "take focus when placed into a window". The drawn state is error while
// redBorder is set and a drawn message exists, else focus while blueBorder
// is set, else normal. Around the inner text field its subclass makes, it
// keeps what both do alike: the placeholder, the left icon area, the hover
// that draws an empty input at full opacity, the focus taken when first
// shown, and the error cleared by the first change after it.

#include "Categories/ZVAttributedString.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLineEdit;

class ZVOneLineInputField : public QWidget
{
    Q_OBJECT
public:
    enum class VisualState { Normal, Focus, Error };

    explicit ZVOneLineInputField(QWidget *parent = nullptr);

    // Cuts the named library picture into left cap, centre and right cap
    // (cap width in points); an empty list when the picture is missing or too narrow.
    static QList<QImage> threePartsImageWithCapWidth(const QString &imageName, int capWidth);
    // The same for a picture in hand.
    static QList<QImage> threePartsImage(const QImage &image, int capWidth);

    bool redBorder() const { return m_redBorder; }
    void setRedBorder(bool on);
    bool blueBorder() const { return m_blueBorder; }
    void setBlueBorder(bool on);
    bool willBecomeFirstResponder() const { return m_willBecomeFirstResponder; }
    void setWillBecomeFirstResponder(bool on) { m_willBecomeFirstResponder = on; }

    QString error() const { return m_error; }
    // Records the message and its drawn form, lays the input out again and
    // redraws; the error state itself follows redBorder.
    void setError(const QString &message);
    std::optional<ZVAttributedString> attrError() const { return m_attrError; }
    void setAttrError(const std::optional<ZVAttributedString> &text) { m_attrError = text; }

    QList<QImage> borderNormal() const { return m_borderNormal; }
    void setBorderNormal(const QList<QImage> &parts) { m_borderNormal = parts; }
    QList<QImage> borderFocus() const { return m_borderFocus; }
    void setBorderFocus(const QList<QImage> &parts) { m_borderFocus = parts; }
    QList<QImage> borderError() const { return m_borderError; }
    void setBorderError(const QList<QImage> &parts) { m_borderError = parts; }

    virtual VisualState visualState() const;
    bool inErrorState() const { return m_redBorder && m_attrError.has_value(); }

    // Lays the inner views out for the current size (the subclasses' inner layout).
    virtual void resizeSubviewsWithOldSize(const QSize &oldSize);

    // Draws a three-part border stretched over the whole input.
    void drawThreePartBorder(QPainter &painter, const QList<QImage> &parts) const;

    QImage leftIcon() const { return m_leftIcon; }
    void setLeftIcon(const QImage &icon) { m_leftIcon = icon; }
    bool mouseIn() const { return m_mouseIn; }
    QString placeholderString() const;
    void setPlaceholderString(const QString &text);
    // Bottom-left rectangles in the input.
    QRectF leftButtonRect() const;
    QRectF leftButtonIconRect() const;
    // The inner field's frame, bottom-left.
    QRectF field1Frame() const;
    // The opacity the input is drawn with now.
    qreal drawnOpacity() const;

protected:
    // Takes the subclass's inner text field: styled as the inputs' fields are,
    // and watched through this input's event filter.
    void setInnerField(QLineEdit *field);
    // The first change after an error clears it.
    void clearErrorAfterChange();
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QLineEdit> m_innerField;
    QImage m_leftIcon;
    bool m_mouseIn = false;
    bool m_placedInWindow = false;
    bool m_redBorder = false;
    bool m_blueBorder = false;
    bool m_willBecomeFirstResponder = false;
    QString m_error;
    std::optional<ZVAttributedString> m_attrError;
    QList<QImage> m_borderNormal;
    QList<QImage> m_borderFocus;
    QList<QImage> m_borderError;
};
