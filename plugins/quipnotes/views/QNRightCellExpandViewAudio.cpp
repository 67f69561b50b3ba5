// The voice player of an expanded note, filled from its row model.

#include "views/QNRightCellExpandView.h"

#include "voice/QNAudioPlayView.h"

void QNRightCellExpandView::reloadAudioView() {}
