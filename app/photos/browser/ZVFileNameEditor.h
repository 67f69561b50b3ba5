#pragma once
// The one-line field in which a tile's name is typed during renaming. It
// tells its delegate after every change of the text, sends its action to its
// target on Return, and asks the delegate to cancel on Escape. sizeToFit makes
// it as wide as its text plus its frame, so the owner can grow it around the
// text as the user types. A name longer than the field does not scroll
// sideways while it is edited: its beginning stays in view and the rest is
// cut at the field's edge.

#include "Views/ZVTargetAction.h"

#include <QLineEdit>
#include <QPointer>

class ZVFileNameEditor;

class ZVFileNameEditorDelegate
{
public:
    virtual ~ZVFileNameEditorDelegate() = default;
    virtual void fileNameEditorTextDidChange(ZVFileNameEditor *editor) = 0;
    virtual void fileNameEditorDidCancel(ZVFileNameEditor *editor) = 0;
};

class ZVFileNameEditor : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZVFileNameEditor(QWidget *parent = nullptr);

    // Not owned; the owner clears it before it goes.
    void setDelegate(ZVFileNameEditorDelegate *delegate) { m_delegate = delegate; }
    ZVFileNameEditorDelegate *delegate() const { return m_delegate; }
    void setTarget(QObject *target) { m_targetAction.setTarget(target); }
    void setAction(const QByteArray &action) { m_targetAction.setAction(action); }
    QString stringValue() const { return text(); }
    void setStringValue(const QString &value) { setText(value); }
    // Width of the text plus the frame, height of one line.
    void sizeToFit();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ZVFileNameEditorDelegate *m_delegate = nullptr;
    ZVTargetAction m_targetAction;
};
