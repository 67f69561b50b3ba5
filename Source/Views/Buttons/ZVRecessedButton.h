#pragma once
// A push-on push-off button whose cell draws a grey rounded face while it is
// on and a centred title. Every recessed button redraws at once when any
// window becomes or stops being the active one. Target and action are the
// platform button's (clicked()); the state is its checked state (1 on).

#include "Views/Buttons/ZVRecessedButtonCell.h"

#include <QImage>
#include <QPushButton>
#include <memory>

class ZVRecessedButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZVRecessedButton(QWidget *parent = nullptr);
    ~ZVRecessedButton() override;

    ZVRecessedButtonCell &cell() { return *m_cell; }
    const ZVRecessedButtonCell &cell() const { return *m_cell; }

    int state() const { return isChecked() ? 1 : 0; }
    void setState(int state) { setChecked(state == 1); }
    qreal cornerRadius() const { return m_cell->cornerRadius(); }
    void setCornerRadius(qreal radius);
    int controlSize() const { return m_controlSize; }
    void setControlSize(int size) { m_controlSize = size; }
    int imagePosition() const { return m_imagePosition; }
    void setImagePosition(int position);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    void setTitle(const QString &title) { setText(title); }
    QString title() const { return text(); }

    qreal fittingWidth() const;
    void sizeToFit();
    static bool isFlipped() { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    std::unique_ptr<ZVRecessedButtonCell> m_cell;
    int m_controlSize = 0;
    int m_imagePosition = 0;
    QImage m_image;
};
