#pragma once
// Values as the working copy stores them (null, qint64, double, QString, QByteArray): the kinds
// of fields, values of callers in storage form, and the one order and equality of storage values.

#include "dataset.h"

#include "db/jet/jetformat.h"

#include <QString>
#include <QVariant>

namespace lineo::storage {

Dataset::FieldKind kindOfJetType(jet::ColumnType type);
// Kind of a statement column from its declared type (see the working copy's table layout);
// false when the declared type tells nothing.
bool kindOfDeclType(const char *decl, Dataset::FieldKind *kind);

// A value handed in by a caller, as the working copy stores it.
QVariant toStorage(const QVariant &v);

inline bool isNumber(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

// Order of storage values: null, numbers, text (Jet's collation), bytes.
inline int rankOf(const QVariant &v)
{
    if (v.isNull())
        return 0;
    if (isNumber(v))
        return 1;
    if (v.typeId() == QMetaType::QString)
        return 2;
    return 3;
}

// <0, 0, >0 in that order; texts by the JET collation.
int compareStorage(const QVariant &a, const QVariant &b);

// The one equality of storage values, used by locate, the master-detail filter and lookup
// fields: null equals nothing; numbers are equal by value; texts as the JET collation has them
// (case-insensitive, ё apart from е); a text compared with a number is read as a number; bytes
// by their bytes. As keys: a value's own key, and for a text that reads as a number also the
// key of that number. Two values are equal when their own keys are equal, or when one is a
// number whose own key is the other's number key.
struct EqualityKeys
{
    QString own;
    QString number; // texts that read as a number
};

EqualityKeys equalityKeys(const QVariant &v);
bool equalStorage(const QVariant &a, const QVariant &b);

} // namespace lineo::storage
