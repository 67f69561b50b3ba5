#pragma once
// Undoing a flattened separator: the photo sync stores a phone path as one
// name with "___" in place of "/", and turns it back with
// replaceWithComponentUsingString(name, "___", "/").

#include <QString>

namespace NSStringReplaceComponent {

// Replaces every occurrence of component (letter case ignored), searching
// again from the start after each replacement, so occurrences formed by a
// replacement are replaced too. When the replacement itself holds the
// component, one pass replaces the occurrences of the original text instead.
// When the replacement holds "/" the result never gets a "." or ".."
// component from it: such a text is returned unchanged.
QString replaceWithComponentUsingString(const QString &text, const QString &component, const QString &replacement);

} // namespace NSStringReplaceComponent
