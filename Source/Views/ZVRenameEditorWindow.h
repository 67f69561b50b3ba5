#pragma once
// The frame that holds the name editor during in-place renaming: a transparent
// widget laid over the list, 8 points larger than the text on every side, whose
// content view draws a white box with a focus ring around the text. Other code
// recognises it by its class name "ZVRenameEditorWindow".

#include <QWidget>

class ZVRenameEditorView;

class ZVRenameEditorWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ZVRenameEditorWindow(const QRect &contentRect, QWidget *parent = nullptr);
    ZVRenameEditorView *contentView() const { return m_contentView; }
    bool canBecomeKeyWindow() const { return true; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ZVRenameEditorView *m_contentView;
};
