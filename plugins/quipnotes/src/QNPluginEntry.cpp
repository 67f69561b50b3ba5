// Entry point the host resolves after reading Info.json.
extern "C" __attribute__((visibility("default"))) const char *tandemoPluginName()
{
    return "Quipnotes";
}
