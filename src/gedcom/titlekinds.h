#pragma once
// Kinds of title found in title texts, and the free part of each text.
//
// A text splits into a kind and a free part: at its first comma ("фараон, XVIII династия"),
// else at its first " of " ("King of England" -> "King", "England"), else the whole text
// is a kind. The kind found so is shortened to the longest leading run of its words that is
// itself a kind of some text, the rest moving to the free part ("Duke Sommerset" -> "Duke",
// "Sommerset" when "Duke" is a kind; "царь Рима, VII-й" -> "царь", "Рима, VII-й"). Kinds
// compare without regard to letter case and keep their first spelling; codes are 1, 2, ... in
// alphabetical order, 0 being no title.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace lineo::gedcom {

class TitleKinds
{
public:
    struct Split
    {
        int code = 0;
        QString kind;
        QString free;
    };

    // A text's kind found beforehand (on any thread), for add().
    struct Entry
    {
        QString kind;  // empty: the text names none
        QString key;   // folded
        bool given = false;
    };
    static Entry entry(const QString &text, const QString &kind = {});

    // Every text first, then finish(), then split(). A text given with its kind (the TYPE of a
    // TITL, as the exporter writes it) takes that kind as it is, never shortened; the free part
    // is the text after it.
    void add(const QString &text, const QString &kind = {}) { add(entry(text, kind)); }
    void add(const Entry &entry);
    void finish();
    Split split(const QString &text, const QString &kind = {}) const;

    // Kind names by code; index 0 is empty.
    const QStringList &kinds() const { return m_kinds; }

private:
    struct Raw
    {
        QString kind;
        QString free;
        QString separator; // ", " or " of "
    };
    static Raw rawSplit(const QString &text);
    // The kind shortened to the leading words that are a kind; the words cut off in *rest.
    QString shortened(const QString &kind, QString *rest) const;

    // The folded kinds word by word, so that a text's leading kind is found in one pass.
    struct Node
    {
        QHash<QString, int> next; // folded word -> node
        bool kind = false;
    };

    QHash<QString, QString> m_spelling; // folded kind -> first spelling
    QSet<QString> m_given;              // folded kinds given with their texts
    std::vector<Node> m_words{Node()};  // node 0: no word yet
    QHash<QString, int> m_codes;        // folded kind -> code
    QStringList m_kinds;
};

} // namespace lineo::gedcom
