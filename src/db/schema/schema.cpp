#include "schema.h"


#include <stdexcept>

namespace lineo::schema {

using namespace Qt::StringLiterals;

namespace {

using jet::ColumnType;

Column lng(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::Long}; }
Column shrt(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::Short}; }
Column txt(const char16_t *name, int chars) { return {QString::fromUtf16(name), ColumnType::Text, chars}; }
Column date(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::DateTime}; }
Column yesNo(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::Bool}; }
Column memo(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::Memo}; }
Column ole(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::OLE}; }
Column autoNumber(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::Long, 0, true}; }
Column required(Column c)
{
    c.required = true;
    return c;
}

std::vector<Table> buildTables()
{
    std::vector<Table> t;
    t.push_back({u"Names01"_s, {
        required(lng(u"Name_ID")), lng(u"Father_ID"), lng(u"Mother_ID"),
        txt(u"Name1", 32), txt(u"Name2", 32), txt(u"Surname", 64), txt(u"NickName", 64),
        txt(u"Geo_Name", 64), txt(u"Origin", 64), shrt(u"Dinasty"), shrt(u"Sex"),
        shrt(u"Birth_Year"), shrt(u"Gr_Birth_Year"), date(u"Birth_Date"), date(u"Gr_Birth_Date"),
        shrt(u"Birth_Before_Year"), shrt(u"Gr_Birth_Before_Year"),
        date(u"Birth_Before_Date"), date(u"Gr_Birth_Before_Date"),
        shrt(u"Death_Year"), shrt(u"Gr_Death_Year"), date(u"Death_Date"), date(u"Gr_Death_Date"),
        txt(u"Death_reason", 64), shrt(u"Death_ID"),
        shrt(u"Last_Year"), shrt(u"Gr_Last_Year"), date(u"Last_Date"), date(u"Gr_Last_Date"),
        shrt(u"Death_Before_Year"), shrt(u"Gr_Death_Before_Year"),
        date(u"Death_Before_Date"), date(u"Gr_Death_Before_Date"),
        shrt(u"Koleno"), txt(u"Zvanie", 64), yesNo(u"NoChildren"), yesNo(u"First_In_Family"),
        shrt(u"Pr_AddInfo"), lng(u"Pr_Foto"), yesNo(u"PrD")}});
    t.push_back({u"Spouses"_s, {
        lng(u"Own_ID"), lng(u"Spouse_ID"), txt(u"Place", 64), txt(u"Add_Info", 100),
        date(u"Start_Date"), date(u"Gr_Start_Date"), date(u"End_Date"), date(u"Gr_End_DAte"),
        shrt(u"Start_Year"), shrt(u"Gr_Start_Year"), shrt(u"End_Year"), shrt(u"Gr_End_Year"),
        yesNo(u"Morg"), shrt(u"PrDel")}});
    t.push_back({u"Events"_s, {
        lng(u"Event_ID"), lng(u"Name_ID_1"), shrt(u"Event_Type"), shrt(u"Start_Year"),
        shrt(u"End_Year"), date(u"Start_Date"), date(u"End_Date"), txt(u"Add_Info", 128),
        lng(u"Place_ID")}});
    t.push_back({u"ClassEvents"_s, {shrt(u"ID"), txt(u"Short_Value", 50), txt(u"Long_Value", 50)}});
    t.push_back({u"Events_Place"_s, {
        autoNumber(u"ID"), txt(u"Place", 128), txt(u"Capital", 50), txt(u"Add_Info", 128), ole(u"Foto")}});
    t.push_back({u"Fotos"_s, {autoNumber(u"ID"), lng(u"Name_id"), lng(u"Place"), memo(u"Memos"), ole(u"Foto")}});
    t.push_back({u"Names_AddInfo"_s, {autoNumber(u"Код"), lng(u"Name_ID"), ole(u"Add_Info")}});
    // The fourth letter of "Plaсe" is the Cyrillic es (U+0441).
    t.push_back({u"BirthPlace"_s, {lng(u"Name_ID"), txt(u"Pla\u0441e", 128), txt(u"Add_Info", 255)}});
    t.push_back({u"Titles"_s, {lng(u"Name_ID"), shrt(u"Title_ID"), txt(u"Title_Add", 48)}});
    t.push_back({u"ClassTitles"_s, {shrt(u"CLASS_ID"), txt(u"SHORT_VALU", 32), txt(u"LONG_VALUE", 128)}});
    t.push_back({u"Classifiers"_s, {
        shrt(u"Class_Type"), shrt(u"Class_ID"), txt(u"Short_Value", 32), txt(u"Long_Value", 128)}});
    t.push_back({u"Dynasty"_s, {shrt(u"Class_ID"), txt(u"Short_Value", 32), txt(u"Long_Value", 128)}});
    t.push_back({u"ClassDeath"_s, {shrt(u"ID"), txt(u"Reason", 128)}});
    t.push_back({u"Tests"_s, {
        shrt(u"TestPart_ID"), memo(u"Question"),
        txt(u"Answer1", 255), txt(u"Answer2", 255), txt(u"Answer3", 255), txt(u"Answer4", 255),
        lng(u"ID_1"), lng(u"ID_2"), lng(u"ID_3"), lng(u"ID_4"), shrt(u"RightAnswer"),
        memo(u"RightAnswerText"), lng(u"ID_R"), shrt(u"PR_P_D")}});
    return t;
}

} // namespace

const Column *Table::column(const QString &name) const
{
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &columns[size_t(i)];
}

int Table::columnIndex(const QString &name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const std::vector<Table> &tables()
{
    static const std::vector<Table> all = buildTables();
    return all;
}

const Table *table(const QString &name)
{
    for (const Table &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace lineo::schema
