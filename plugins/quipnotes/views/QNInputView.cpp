/*
 * Builds and paints a bar with a centred record button and an add button to its right. The buttons
 * are created once, in the constructor, which also puts the record button in its idle state. Both
 * are placed again on every resize, because their positions derive from the bar's current size.
 */
#include "views/QNInputView.h"

#include "Views/Buttons/ZVButton.h"
#include "views/QNRecordButton.h"
#include "views/QNRightCellArtwork.h"

#include <QPainter>

QNInputView::QNInputView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNInputView"));
    m_recordButton = new QNRecordButton(this);
    m_recordButton->setObjectName(QStringLiteral("QNRecordButton"));
    m_recordButton->setFullImageButton(true);
    m_recordButton->setImagePosition(1);
    m_recordButton->setUsePressSpeakFeature(false);
    m_addButton = new ZVButton(this);
    m_addButton->setObjectName(QStringLiteral("QNAddButton"));
    m_addButton->setFullImageButton(true);
    m_addButton->setImagePosition(1);
    m_addButton->setImage(QNRightCellArtwork::addButtonImage(0));
    m_addButton->setAlternateImage(QNRightCellArtwork::addButtonImage(1));
    m_addButton->setDisableImage(QNRightCellArtwork::addButtonImage(2));
    resetRecordButton();
}

void QNInputView::resetRecordButton()
{
    m_recordButton->setRecording(false);
    m_recordButton->setImage(QNRightCellArtwork::recordButtonImage(0));
    m_recordButton->setAlternateImage(QNRightCellArtwork::recordButtonImage(1));
    m_recordButton->setDisableImage(QNRightCellArtwork::recordButtonImage(2));
    m_recordButton->update();
}

void QNInputView::layoutSubviews()
{
    // At width 400 this is 173, so the add button starts at 173 + 54 + 10 = 237.
    const int recordX = int((width() - 54) * 0.5);
    // Qt's y grows downwards: the record button stands on the bar's bottom edge.
    m_recordButton->setGeometry(recordX, height() - 60, 54, 60);
    // Centred vertically, unlike the record button: in a bar 60 high it starts at y 15.
    m_addButton->setGeometry(recordX + 54 + 10, int((height() - 30) * 0.5), 40, 30);
}

void QNInputView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Must follow the white fill, which would otherwise cover the line.
    painter.fillRect(QRect(0, 0, width(), 1), QColor(0xd0, 0xd0, 0xd0));
}

void QNInputView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}
