/*
 * Hands the parent on to the record base, nothing more.
 */
#include "cloud/ZVAccountModel.h"

ZVAccountModel::ZVAccountModel(QObject *parent) : ZVBaseModel(parent) {}
