#pragma once
// The keyboard job of IBCollectionView: Command-A selects everything, the
// arrow keys move the selection (Shift extends it) from the item last reached
// by the keys, and in list mode the expansion panel follows the selection.
// The Menu key and Shift+F10 open the context menu of the selection.
// Every key press is told to the delegate afterwards. Used by its grid alone.

class IBCollectionView;
class QKeyEvent;

class IBCollectionViewKeys
{
public:
    explicit IBCollectionViewKeys(IBCollectionView &view);

    void keyPressEvent(QKeyEvent *event);
    void navigateByArrowKey(QKeyEvent *event);

private:
    IBCollectionView &m_view;
};
