#pragma once
// Checks the project's written map (the Markdown files of docs/) against the
// source tree it describes, so the map cannot quietly drift from the code:
// - every header of platform/ and every benchmark program of bench/ is named;
// - every TANDEMO_* / ZORVIA_* environment variable that code or tests read or
//   set is named;
// - every backticked code name exists in the sources.
//
// A backticked span counts as a code name only when the whole span is one of
//   Name, Name::member, Name(...), Name::member(...)
// optionally qualified by one of the code base's own namespaces (platform::,
// tdagent::, testsupport::), where Name either is so qualified or starts with
// one of the code base's class prefixes (ZV, TD, IB, FR, VT, RQ, QN) followed
// by an upper-case letter. Names of other platforms ("NSAlert"), Qt classes,
// file names and stored keys are therefore never checked; stored keys and
// texts are written in double quotes in the docs, not backticks.
//
// The Markdown files themselves (README.md and docs/*.md) must still read as
// Markdown: a code formatter run over them leaves tell-tale damage (headings
// glued to their "#", paths and links with spaces around "/" or "-", table
// rows spread over lines or merged into one), which is reported per line.
//
// A class, struct, enum or namespace exists when the sources define it (a
// forward declaration does not count); a member exists when it is spelt in a
// file that defines its class or namespace; a Name(...) or a lower-case name
// exists as a class or as a function declared in a header.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class DocsMap
{
public:
    // What one backticked span names in the code.
    struct CodeName
    {
        QString name;        // class, namespace or function
        QString member;      // empty when the span names no member
        bool called = false; // written with "(...)"
        bool operator==(const CodeName &) const = default;
    };

    // Reads docs/*.md and the source folders below root.
    explicit DocsMap(const QString &root);

    static std::optional<CodeName> codeNameIn(const QString &backticked);

    // Each answers what the docs miss or get wrong, sorted; empty when true.
    QStringList unnamedPlatformHeaders() const;
    QStringList unnamedBenchmarks() const;
    QStringList unlistedEnvironmentVariables() const;
    QStringList unknownCodeNames() const;
    // "<file>:<line>: <fault>" for each damaged line of README.md and docs/*.md.
    QStringList markdownFaults() const;

    // "<line>: <fault>" for each damaged line of one Markdown text. Fenced and
    // indented code blocks are not examined.
    static QStringList markdownFaultsIn(const QString &text);

    // The doc files read (paths relative to root); empty means nothing to check.
    QStringList docFiles() const { return m_docFiles; }

private:
    bool exists(const CodeName &code) const;
    bool namedInDocs(const QString &word) const;

    QString m_root;
    QStringList m_docFiles;
    // README.md and docs/*.md (relative path -> text), for the Markdown check.
    QList<std::pair<QString, QString>> m_markdown;
    QString m_docsText;
    QStringList m_backticked;
    // Source file path -> contents, for every .h and .cpp of the scanned folders.
    QHash<QString, QString> m_sources;
    // Defined class, struct, enum or namespace -> files that define it.
    QHash<QString, QStringList> m_definitions;
};
