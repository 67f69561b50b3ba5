#pragma once
// The box around the clipboard page's input: white with a 4-point rounded
// corner and a one-point grey border, holding the input editor inset by one
// point. It is not opaque: the page's input area shows around its corners.
// The editor scrolls its own text once it is taller than the box.

#include <QPointer>
#include <QWidget>

class ZVClipboardScrollView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVClipboardScrollView(QWidget *parent = nullptr);

    QWidget *documentView() const { return m_documentView; }
    void setDocumentView(QWidget *view);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeDocumentView();

    QPointer<QWidget> m_documentView;
};
