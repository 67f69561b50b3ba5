#include "sync/ZVSyncStep.h"

ZVSyncStep::ZVSyncStep(QObject *parent) : ZVBaseModel(parent) {}
ZVSyncStep::~ZVSyncStep() = default;
