#pragma once
// Jet's text rules: case folding, the order of the JET collation and LIKE patterns. Each rule
// is written once over code points and offered for QString (UTF-16) and for SQLite's text
// (UTF-8, also malformed).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <string>

namespace lineo {

// Order: case-insensitive, Russian alphabetical order (Ё with Е, then е before ё), word sort
// (hyphen and apostrophe count only when all else is equal). Texts that differ only in case
// compare equal; any other two texts are ordered.
int jetCompare(const QString &a, const QString &b); // <0, 0, >0
int jetCompareUtf8(const unsigned char *a, int aBytes, const unsigned char *b, int bBytes);
// The equality of that order as a key: jetCompare(a, b) == 0 exactly when the keys are equal
// (the lower-case text; ё stays apart from е).
QString jetEqualityKey(const QString &text);

// The key of the prefix index: lower case, ё as е.
QString jetFold(const QString &text);
// The same on UTF-8 bytes. It folds ASCII and the basic Cyrillic letters byte by byte and
// everything else code point by code point; generalOnly takes the second way for all of the
// text, which must give the same bytes.
QByteArray jetFoldUtf8(QByteArrayView utf8, bool generalOnly = false);
// The byte-by-byte way: folds the longest leading run of ASCII and U+0400..U+045F (whose folds
// keep their byte length) into out and returns where the run ends, on a code-point boundary.
const unsigned char *jetFoldFastUtf8(const unsigned char *text, const unsigned char *end, unsigned char *out);
// The code-point way: appends the fold of [text, end) to out.
void jetFoldRestUtf8(const unsigned char *text, const unsigned char *end, std::string &out);
// Both ways as jet_fold takes them: appends the fold of the UTF-8 text to out.
void jetFoldUtf8Append(const unsigned char *text, size_t bytes, std::string &out);

// Jet LIKE: * any run, ? one character, # one digit, [abc] [!abc] [a-z] one character of (not
// of) the list, ranges in sort order; letters compare as the fold does (case ignored, ё as е),
// so a prefix pattern matches exactly the texts whose fold starts with its folded literal run;
// % and _ are plain characters. Equality (jetCompare) still keeps ё apart from е.
bool jetLike(const QString &text, const QString &pattern);

class JetLikePattern
{
public:
    explicit JetLikePattern(QStringView pattern);
    JetLikePattern(const unsigned char *utf8, int bytes);
    ~JetLikePattern();
    JetLikePattern(const JetLikePattern &) = delete;
    JetLikePattern &operator=(const JetLikePattern &) = delete;

    bool matches(QStringView text) const;
    bool matchesUtf8(const unsigned char *utf8, int bytes) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> d;
};

// The folded literal run a LIKE pattern starts with (up to its first wildcard or bracket):
// every text the pattern matches has a fold that starts with it.
QString jetLikePrefix(const QString &pattern);
std::string jetLikePrefixUtf8(const unsigned char *pattern, int bytes);
// The smallest text above every text that starts with foldedPrefix; empty when there is none
// (foldedPrefix empty).
QString jetPrefixUpperBound(const QString &foldedPrefix);
// The same for the literal prefix of a UTF-8 pattern; false when there is none.
bool jetPrefixUpperBoundUtf8(const unsigned char *pattern, int bytes, std::string *out);

} // namespace lineo
