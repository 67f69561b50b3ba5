/*
 * Loads the Markdown files of docs/, README.md and the C++ sources below a root into memory in the
 * constructor, then compares them by regular expressions, without parsing C++. Backticked spans
 * pass through codeNameIn, and the ones it accepts go to exists, which consults the map of
 * definitions and then the file texts. The header and benchmark checks list their folders on disk
 * at each call and search the joined docs text. README.md takes part only in the Markdown damage
 * check, a line-by-line state machine that shares nothing with the name checks.
 */
#include "DocsMap.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// The folders that hold the system's code and its tests.
const QStringList sourceFolders = {
    QStringLiteral("agent"),   QStringLiteral("app"),      QStringLiteral("bench"),      QStringLiteral("network"),
    QStringLiteral("modules"), QStringLiteral("platform"), QStringLiteral("plugins"),    QStringLiteral("services"),
    QStringLiteral("Source"),  QStringLiteral("tests"),    QStringLiteral("zorviacore"),
};
// This checker's own tests write fixture sources that define and read names on
// purpose; they describe no part of the system.
const QString checkerFolder = QStringLiteral("tests/docs/");

// A file that cannot be opened reads as an empty text, so callers cannot tell it from an empty
// file.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Lookarounds stand in for \b because a word may begin with a character such as "~", where \b
// would demand a letter before it. With them "Battery.h" is not found in "MyBattery.h", but is
// found in "platform/Battery.h". Escaping keeps the dot literal.
QRegularExpression wholeWord(const QString &word)
{
    return QRegularExpression(QStringLiteral("(?<![A-Za-z0-9_])") + QRegularExpression::escape(word) +
                              QStringLiteral("(?![A-Za-z0-9_])"));
}

QStringList sorted(QStringList list)
{
    list.removeDuplicates();
    list.sort();
    return list;
}

} // namespace

// The order matters: the docs text must be complete before the backticked spans are taken from it.
// A root that lacks some of the folders is fine, as they simply yield no files.
DocsMap::DocsMap(const QString &root) : m_root(root)
{
    const QDir docs(root + QStringLiteral("/docs"));
    // Sorting by name fixes the order of the reported Markdown faults. Only files directly in
    // docs/ are listed, not those in subfolders.
    for (const QString &name : docs.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        m_docFiles.append(QStringLiteral("docs/") + name);
        const QString text = readText(docs.filePath(name));
        // The added newline keeps the last word of one file from joining the first word of the
        // next.
        m_docsText += text + QLatin1Char('\n');
        m_markdown.append({QStringLiteral("docs/") + name, text});
    }
    // README.md goes to the front, so its faults come first. It stays out of m_docsText: naming
    // something there does not count as documenting it.
    if (QFileInfo::exists(root + QStringLiteral("/README.md")))
        m_markdown.prepend({QStringLiteral("README.md"), readText(root + QStringLiteral("/README.md"))});
    static const QRegularExpression backticks(QStringLiteral("`([^`\n]+)`"));
    for (auto it = backticks.globalMatch(m_docsText); it.hasNext();)
        m_backticked.append(it.next().captured(1));

    // A definition, not a forward declaration: the name is followed by a base
    // list, a body or a specialisation's arguments ("final" and an export
    // macro allowed). "namespace a::b" defines both a and b.
    static const QRegularExpression definition(
        QStringLiteral("\\b(?:class|struct|namespace|enum(?:\\s+class|\\s+struct)?)\\s+(?:[A-Z][A-Z0-9_]*\\s+)?"
                       "([A-Za-z_]\\w*(?:::[A-Za-z_]\\w*)*)\\s*(?:final\\s*)?[:{<]"));
    const QDir rootDir(root);
    for (const QString &folder : sourceFolders) {
        QDirIterator it(rootDir.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = rootDir.relativeFilePath(it.next());
            // The path was made relative to the root above, which is what lets it be compared with
            // the folder prefix.
            if (path.startsWith(checkerFolder))
                continue;
            const QString text = readText(rootDir.filePath(path));
            m_sources.insert(path, text);
            for (auto match = definition.globalMatch(text); match.hasNext();) {
                // A file that defines a name twice is listed twice, which is harmless because
                // exists stops at the first hit.
                for (const QString &name : match.next().captured(1).split(QStringLiteral("::")))
                    m_definitions[name].append(path);
            }
        }
    }
}

// The namespace decides only whether the span is accepted and is then dropped:
// "platform::Geometry::flipped" gives name "Geometry" and member "flipped", while a bare
// "Geometry::flipped" gives nothing. A lone "platform" is read as a plain name and fails the
// prefix test.
std::optional<DocsMap::CodeName> DocsMap::codeNameIn(const QString &backticked)
{
    static const QRegularExpression form(QStringLiteral("\\A(?:(platform|tdagent|testsupport)::)?([A-Za-z_]\\w*)"
                                                        "(?:::(~?[A-Za-z_]\\w*))?(\\(.*\\))?\\z"));
    static const QRegularExpression prefixed(QStringLiteral("\\A(?:ZV|TD|IB|FR|VT|RQ|QN)[A-Z]"));
    const auto match = form.match(backticked.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const bool qualified = match.hasCaptured(1);
    const QString name = match.captured(2);
    if (!qualified && !prefixed.match(name).hasMatch())
        return std::nullopt;
    // Empty parentheses count as a call too; what stands between them is not kept.
    return CodeName{name, match.captured(3), match.hasCaptured(4)};
}

bool DocsMap::exists(const CodeName &code) const
{
    // An unknown name yields an empty list, so a member of an undefined class falls through the
    // loop below and is reported as missing.
    const QStringList definingFiles = m_definitions.value(code.name);
    if (!code.member.isEmpty()) {
        const QRegularExpression member = wholeWord(code.member);
        for (const QString &path : definingFiles) {
            if (member.match(m_sources.value(path)).hasMatch())
                return true;
        }
        return false;
    }
    // A defined class exists whether or not the span has parentheses, so `Name()` may also mean a
    // constructor call.
    if (!definingFiles.isEmpty())
        return true;
    // Classes start with a capital; a lower-case name is a function.
    if (!code.called && !code.name.front().isLower())
        return false;
    const QRegularExpression function(QStringLiteral("(?<![A-Za-z0-9_])") + QRegularExpression::escape(code.name) +
                                      QStringLiteral("\\s*\\("));
    // Only headers are searched, so a function that appears only in a .cpp file does not make its
    // name exist.
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it) {
        if (it.key().endsWith(QLatin1String(".h")) && function.match(it.value()).hasMatch())
            return true;
    }
    return false;
}

bool DocsMap::namedInDocs(const QString &word) const
{
    return wholeWord(word).match(m_docsText).hasMatch();
}

QStringList DocsMap::unnamedPlatformHeaders() const
{
    QStringList missing;
    const QDir platform(m_root + QStringLiteral("/platform"));
    // The suffix is part of the word looked for: "Clock" alone does not name Clock.h.
    for (const QString &header : platform.entryList({QStringLiteral("*.h")}, QDir::Files)) {
        if (!namedInDocs(header))
            missing.append(header);
    }
    return sorted(missing);
}

QStringList DocsMap::unnamedBenchmarks() const
{
    // Each source file of bench/ is one benchmark program named after it.
    QStringList missing;
    const QDir bench(m_root + QStringLiteral("/bench"));
    for (const QFileInfo &source : bench.entryInfoList({QStringLiteral("*.cpp")}, QDir::Files)) {
        if (!namedInDocs(source.completeBaseName()))
            missing.append(source.completeBaseName());
    }
    return sorted(missing);
}

QStringList DocsMap::unlistedEnvironmentVariables() const
{
    // The system's own variables are spelt whole in the code that reads them
    // (or in the test that sets them for a program it starts).
    static const QRegularExpression variable(QStringLiteral("\"((?:TANDEMO|ZORVIA)_[A-Za-z0-9_]+)\""));
    QStringList missing;
    // The hash has no fixed order; sorting at the end makes the result repeatable.
    for (const QString &text : m_sources) {
        for (auto it = variable.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            // The whole span must equal the variable's name. A plain mention, or a span such as
            // `NAME=1`, does not list it.
            if (!m_backticked.contains(name))
                missing.append(name);
        }
    }
    return sorted(missing);
}

QStringList DocsMap::unknownCodeNames() const
{
    QStringList unknown;
    for (const QString &span : m_backticked) {
        const auto code = codeNameIn(span);
        // The span is reported as the docs spell it, so the text can be searched for; `A` and
        // `A()` make two entries.
        if (code && !exists(*code))
            unknown.append(span);
    }
    return sorted(unknown);
}

namespace {

// The cells of a table row: the pipes that are not escaped split it (as
// GitHub's tables do, also inside backticks); the outer pipes open and close it.
qsizetype tableCellCount(const QString &row)
{
    qsizetype pipes = 0;
    for (qsizetype i = 0; i < row.size(); ++i) {
        // A backslash also takes the character after it, so "\|" is not counted.
        if (row.at(i) == QLatin1Char('\\'))
            ++i;
        else if (row.at(i) == QLatin1Char('|'))
            ++pipes;
    }
    // A row of n cells has n + 1 pipes: "| a | b |" has three pipes and two cells.
    return pipes - 1;
}

bool isDelimiterRow(const QString &row)
{
    static const QRegularExpression cell(QStringLiteral("\\A\\s*:?-+:?\\s*\\z"));
    // The outer pipes are cut off first, or the split would give empty cells at both ends:
    // "|---|:--|" becomes "---|:--".
    const QString inner = row.trimmed().mid(1).chopped(1);
    for (const QString &part : inner.split(QLatin1Char('|'))) {
        if (!cell.match(part).hasMatch())
            return false;
    }
    return true;
}

} // namespace

// Walks the lines once, carrying over whether a fence, an indented block or a table is open.
// Faults come out in the order they are noticed.
QStringList DocsMap::markdownFaultsIn(const QString &text)
{
    static const QRegularExpression gluedHeading(QStringLiteral("\\A#{1,6}[^#\\s]"));
    static const QRegularExpression span(QStringLiteral("`([^`\n]+)`"));
    // "tests / docs /", "a /b", "a/ b": a formatter's spaces in a path.
    static const QRegularExpression spacedSlash(QStringLiteral("[\\w.]\\s+/|/\\s+[\\w.]"));
    static const QRegularExpression spacedLinkTarget(QStringLiteral("\\]\\(([^)]*\\s[^)]*)\\)"));
    QStringList faults;
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool fenced = false;
    bool indentedCode = false;
    bool previousBlank = true;
    qsizetype tableColumns = -1; // the header's cell count inside a table
    bool expectDelimiter = false;
    qsizetype headerLine = 0;
    // The missing row is noticed only on a later line, so the message uses the header's line
    // number, not the current one.
    const auto noDelimiter = [&] {
        faults.append(QString::number(headerLine + 1) + QStringLiteral(": table header without its delimiter row"));
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const auto fault = [&](const QString &what) {
            faults.append(QString::number(i + 1) + QStringLiteral(": ") + what);
        };
        const bool blank = line.trimmed().isEmpty();
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            fenced = !fenced;
            tableColumns = -1;
            previousBlank = false;
            continue;
        }
        // An indented block is code only where a paragraph cannot continue.
        indentedCode = !blank && (line.startsWith(QLatin1String("    ")) || line.startsWith(QLatin1Char('\t'))) &&
                       (previousBlank || indentedCode) && tableColumns < 0;
        // Updated before code lines are skipped, so that an indented block can resume after a
        // blank line within it.
        previousBlank = blank;
        if (fenced || indentedCode)
            continue;

        if (gluedHeading.match(line).hasMatch())
            fault(QStringLiteral("heading without a space after \"#\""));
        for (auto it = span.globalMatch(line); it.hasNext();) {
            const QString code = it.next().captured(1);
            if (spacedSlash.match(code).hasMatch())
                fault(QStringLiteral("spaces around \"/\" in `%1`").arg(code));
        }
        for (auto it = spacedLinkTarget.globalMatch(line); it.hasNext();)
            fault(QStringLiteral("space in the link target \"%1\"").arg(it.next().captured(1)));

        if (!line.startsWith(QLatin1Char('|'))) {
            if (expectDelimiter)
                noDelimiter();
            tableColumns = -1;
            expectDelimiter = false;
            continue;
        }
        // The broken row is reported once and not counted; the header's cell count stays in force
        // for the rows after it.
        if (!line.trimmed().endsWith(QLatin1Char('|'))) {
            fault(QStringLiteral("table row spread over lines"));
            continue;
        }
        const qsizetype cells = tableCellCount(line.trimmed());
        if (tableColumns < 0) {
            tableColumns = cells;
            expectDelimiter = true;
            headerLine = i;
            continue;
        }
        if (expectDelimiter) {
            expectDelimiter = false;
            if (!isDelimiterRow(line)) {
                noDelimiter();
                continue;
            }
        }
        // The delimiter row gets here as well, so it must have as many cells as the header.
        if (cells != tableColumns)
            fault(QStringLiteral("table row of %1 cells under a header of %2").arg(cells).arg(tableColumns));
    }
    // Needed when the text ends in a header without a final newline; otherwise the empty last
    // piece of the split already ended the table.
    if (expectDelimiter)
        noDelimiter();
    return faults;
}

QStringList DocsMap::markdownFaults() const
{
    QStringList faults;
    for (const auto &[path, text] : m_markdown) {
        for (const QString &fault : markdownFaultsIn(text))
            faults.append(path + QLatin1Char(':') + fault);
    }
    return faults;
}
