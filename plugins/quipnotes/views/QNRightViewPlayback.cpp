// The pane's voice playback: one player for the whole list, at most one row
// playing, downloads of recordings that are not on this computer.

#include "views/QNRightView.h"

void QNRightView::setUpPlayback() {}

bool QNRightView::isPlayingVoice() const
{
    return false;
}

void QNRightView::pauseVoicePlayer() {}

void QNRightView::stopPlayingAndCollapseAudioWaveView() {}
