#pragma once
// One row of the move-to-album list: its background colour (plain or the
// hover highlight) and a one-point line across its bottom. Mouse events pass
// through to the list, which tracks hover and clicks. Main thread.

#include <QColor>
#include <QString>
#include <QWidget>

class ZVPhotoMoveToAlbumsTableRowView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("movePhotoRowViewIdentifier");

    explicit ZVPhotoMoveToAlbumsTableRowView(QWidget *parent = nullptr);

    QString identifier() const { return kIdentifier; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_backgroundColor;
};
