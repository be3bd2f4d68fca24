#include "referencetables.h"

#include "db/dataset/dataset.h"
#include "db/sql/jettext.h"

using namespace Qt::StringLiterals;

namespace lineo {

QList<ReferenceTables::Column> ReferenceTables::columns(Kind kind)
{
    switch (kind) {
    case States:
        return {{u"Place"_s, u"Место"_s, 220}, {u"Capital"_s, u"Столица"_s, 140}, {u"Add_Info"_s, u"Статус / Доп. информация"_s, 240}};
    case Dynasties:
        return {{u"Class_ID"_s, u"№"_s, 40}, {u"Short_Value"_s, u"Род /Династия /Дом"_s, 260}};
    case Causes:
        return {{u"ID"_s, u"№"_s, 40}, {u"Reason"_s, u"Причины смерти"_s, 260}};
    }
    return {};
}

QString ReferenceTables::keyField(Kind kind)
{
    return kind == Dynasties ? u"Class_ID"_s : u"ID"_s;
}

QString ReferenceTables::nameField(Kind kind)
{
    switch (kind) {
    case States:
        return u"Place"_s;
    case Dynasties:
        return u"Short_Value"_s;
    case Causes:
        return u"Reason"_s;
    }
    return {};
}

int ReferenceTables::personListMode(Kind kind)
{
    switch (kind) {
    case States:
        return 1;
    case Dynasties:
        return 2;
    case Causes:
        return 3;
    }
    return 0;
}

std::optional<QString> ReferenceTables::nameOf(LineoDatabase *database, Kind kind, qint64 code)
{
    Dataset table(database);
    table.openTable(kind == States ? u"Events_Place"_s : kind == Dynasties ? u"Dynasty"_s : u"ClassDeath"_s);
    if (!table.locate(keyField(kind), code))
        return std::nullopt;
    return table.asText(nameField(kind));
}

void ReferenceTables::open(Dataset &dataset, Kind kind)
{
    dataset.close();
    switch (kind) {
    case States:
        dataset.openTable(u"Events_Place"_s, u"[Place] ASC"_s);
        break;
    case Dynasties:
        dataset.openTable(u"Dynasty"_s);
        break;
    case Causes:
        dataset.openTable(u"ClassDeath"_s, {}, u"ID>0"_s);
        break;
    }
}

int ReferenceTables::findState(const Dataset &states, const QString &text)
{
    const int rows = states.recordCount();
    if (rows == 0)
        return -1;
    if (text.isEmpty())
        return 0;
    const int field = states.fieldIndex(u"Place"_s);
    if (field < 0)
        return -1;
    // The rows are in the order of the same comparison: the first at or after is a bound.
    int low = 0, high = rows;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (jetCompare(states.textAt(mid, field), text) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low < rows ? low : -1;
}

} // namespace lineo
