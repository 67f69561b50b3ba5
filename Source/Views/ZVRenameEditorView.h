#pragma once
// The content view of the rename editor frame. When it carries a
// "FocusRingRect" value (the text area's rectangle) it draws a white box one
// point larger than that area with a focus ring around it; the rest stays clear.

#include <QWidget>

class ZVRenameEditorView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVRenameEditorView(QWidget *parent = nullptr);
    bool isFlipped() const { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
