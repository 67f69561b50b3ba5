#pragma once
// Values the speech kit's calls take and report: the state of the audio
// handed to a session, where the end-point detector stands, and how far a
// recognition has come.

enum {
    // Audio status of QISRAudioWrite: the first piece, a following piece, the
    // closing write (which may carry no bytes).
    MSP_AUDIO_SAMPLE_INIT = 0x00,
    MSP_AUDIO_SAMPLE_FIRST = 0x01,
    MSP_AUDIO_SAMPLE_CONTINUE = 0x02,
    MSP_AUDIO_SAMPLE_LAST = 0x04,
};

enum {
    // End-point status answered by QISRAudioWrite.
    MSP_EP_LOOKING_FOR_SPEECH = 0,
    MSP_EP_IN_SPEECH = 1,
    MSP_EP_AFTER_SPEECH = 3,
    MSP_EP_TIMEOUT = 4,
    MSP_EP_ERROR = 5,
    MSP_EP_MAX_SPEECH = 6,
};

enum {
    // Recognition status, of QISRAudioWrite and of the result and status callbacks.
    MSP_REC_STATUS_SUCCESS = 0,
    MSP_REC_STATUS_NO_MATCH = 1,
    MSP_REC_STATUS_INCOMPLETE = 2,
    MSP_REC_STATUS_NON_SPEECH_DETECTED = 3,
    MSP_REC_STATUS_SPEECH_DETECTED = 4,
    MSP_REC_STATUS_COMPLETE = 5,
    MSP_REC_STATUS_MAX_CPU_TIME = 6,
    MSP_REC_STATUS_MAX_SPEECH = 7,
    MSP_REC_STATUS_STOPPED = 8,
    MSP_REC_STATUS_REJECTED = 9,
    MSP_REC_STATUS_NO_SPEECH_FOUND = 10,
};
