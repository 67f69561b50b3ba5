#pragma once
// The device framework layer: USB and Wi-Fi device managers, the device client,
// and the phone's files and albums, served by simulated phones whose storage is
// a local folder.

namespace zorvia {
const char *frameworkVersion();
}
