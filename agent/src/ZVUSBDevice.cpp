#include "ZVUSBDevice.h"
