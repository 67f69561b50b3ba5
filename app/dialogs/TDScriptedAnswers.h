#pragma once
// Scripted answers for runs of the real program without a person in front of
// it: the environment variable TANDEMO_PROMPTER_SCRIPT names a JSON file whose
// array lists the answers to the program's questions in order, each a button
// index (0 = first button) or {"button": n, "checkbox": true|false}; file
// panels take {"paths": [...]}. Every question asked is written to the log
// and to standard error ("Prompter asked: <title> | <informative>");
// questions beyond the script get the first button and cancelled panels.

#include "platform/Prompter.h"

#include <memory>

namespace TDScriptedAnswers {

// The prompter scripted by the file the environment names, or none when the
// variable is not set or the file cannot be read.
std::unique_ptr<platform::ScriptedPrompter> prompterFromEnvironment();
std::unique_ptr<platform::ScriptedPrompter> prompterFromFile(const QString &path);

} // namespace TDScriptedAnswers
