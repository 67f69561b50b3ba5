#pragma once
// The pages' answer to a key pressed in the Quick Look panel they control:
// the key acts in the page's list or grid as if typed there, so the arrows
// move the selection (and the page then previews the new one) and the
// page's shortcuts apply. Space and Escape stay the panel's, which closes on
// them as the pages open and leave it with Space.

class QEvent;
class QWidget;

namespace ZVQuickLookKeys {

// Sends a copy of a key press to the view and answers true; false (the panel
// handles it) for any other event, for Space and Escape, and without a view.
bool forwardPanelKeyToView(QEvent *event, QWidget *view);

} // namespace ZVQuickLookKeys
