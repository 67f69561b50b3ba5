#pragma once
// The panel the photo page lays over its grid when there is nothing to show:
// a picture with the title "EmptyPhotos", a message under it and a button.
// Four styles choose what is shown: 0 the picture alone; 1 a message that the
// phone's photos are all synced; 2 a message and "To set up"; 3 the request to
// connect a phone with "Connect Phone". Any other style changes nothing but
// still re-measures the message. Hidden parts keep their place, so the group
// stays centred the same way in every style. The view only lays out its parts
// and reports the button click through buttonAction; what the click does is
// the page's. The message is measured when a style is set, not on resizing.

#include <QWidget>
#include <functional>

class QLabel;
class ZVButton;
class ZVCustomDrawBGView;
class ZVMultiplineTextField;
class ZVTextField;

class ZVPhotoEmptyView : public QWidget
{
    Q_OBJECT
public:
    using ButtonAction = std::function<void(ZVPhotoEmptyView *emptyView)>;

    explicit ZVPhotoEmptyView(QWidget *parent = nullptr);
    ~ZVPhotoEmptyView() override;

    // -1 until a style was set; a value outside 0 to 3 is not stored. (Hides
    // QWidget::style(), which this view never uses.)
    qint64 style() const { return m_style; }
    void setStyle(qint64 style);
    ButtonAction buttonAction() const { return m_buttonAction; }
    void setButtonAction(ButtonAction action) { m_buttonAction = std::move(action); }

    ZVMultiplineTextField *tipTf1() const { return m_tipTf1; }
    ZVButton *button() const { return m_button; }
    ZVCustomDrawBGView *contentView() const { return m_contentView; }
    ZVTextField *titleField() const { return m_titleField; }
    QLabel *imageView() const { return m_imageView; }
    QWidget *topSpace() const { return m_topSpace; }
    QWidget *bottomSpace() const { return m_bottomSpace; }
    qreal contentViewHeight() const { return m_contentViewHeight; }
    // The message's height as last measured (80 before any style).
    qreal tipHeight() const { return m_tipHeight; }

    // The button's action.
    Q_INVOKABLE void connectAction(QObject *sender);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    qint64 m_style = -1;
    ButtonAction m_buttonAction;
    ZVMultiplineTextField *m_tipTf1 = nullptr;
    ZVButton *m_button = nullptr;
    ZVCustomDrawBGView *m_contentView = nullptr;
    ZVTextField *m_titleField = nullptr;
    QLabel *m_imageView = nullptr;
    QWidget *m_topSpace = nullptr;
    QWidget *m_bottomSpace = nullptr;
    QSizeF m_pictureSize;
    qreal m_contentViewHeight = 0;
    qreal m_tipHeight = 80;
};
