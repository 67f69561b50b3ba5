// The module's one entry point: the application resolves it by name after
// loading the module, and owns the detector it answers.
#include "ZVCascadeFaceDetector.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT ZVFaceDetector *tandemoCreateFaceDetector()
{
    return new ZVCascadeFaceDetector();
}
