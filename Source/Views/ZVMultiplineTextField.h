#pragma once
// The multi-line form of the drawn label: wraps its text at a settable
// maximum width (0: one unwrapped line per paragraph) and can limit the
// number of lines shown, the last shown line truncated at its end.

#include "Views/ZVTextField.h"

class ZVMultiplineTextField : public ZVTextField
{
    Q_OBJECT
public:
    explicit ZVMultiplineTextField(QWidget *parent = nullptr);

    void setupCell() override;

    quint64 maximumNumberOfLines() const { return m_maximumNumberOfLines; }
    void setMaximumNumberOfLines(quint64 lines);
    qreal maximumWidth() const { return m_maximumWidth; }
    void setMaximumWidth(qreal width);

    QSizeF sizeForAttributeString(const std::optional<ZVAttributedString> &text) const override;
    void sizeToFit() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    quint64 m_maximumNumberOfLines = 0;
    qreal m_maximumWidth = 0;
};
