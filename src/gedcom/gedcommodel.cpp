#include "gedcommodel.h"

#include <QSet>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

GedcomEvent eventOf(const GedcomNode &node)
{
    GedcomEvent e;
    e.present = true;
    e.line = node.line;
    for (const GedcomNode &c : node.children) {
        if (c.tag == u"DATE"_s && e.dateLine == 0) {
            e.date = c.value.trimmed();
            e.dateLine = c.line;
        } else if (c.tag == u"PLAC"_s && e.place.isEmpty()) {
            e.place = c.value.trimmed();
        } else if (c.tag == u"CAUS"_s && e.cause.isEmpty()) {
            e.cause = c.value.trimmed();
        }
    }
    return e;
}

} // namespace

GedcomIndividual GedcomModel::individual(const GedcomNode &record)
{
    GedcomIndividual p;
    p.xref = record.xref;
    p.line = record.line;
    bool named = false;
    for (const GedcomNode &c : record.children) {
        const QString &tag = c.tag;
        if (tag == u"NAME"_s) {
            if (named) {
                ++p.otherNames;
                continue;
            }
            named = true;
            p.name.text = c.value;
            p.name.given = c.childValue(u"GIVN").trimmed();
            p.name.surname = c.childValue(u"SURN").trimmed();
            p.name.nickname = c.childValue(u"NICK").trimmed();
            p.name.prefix = c.childValue(u"NPFX").trimmed();
            p.name.suffix = c.childValue(u"NSFX").trimmed();
        } else if (tag == u"SEX"_s) {
            p.sex = c.value.trimmed().toUpper();
        } else if (tag == u"BIRT"_s) {
            if (!p.birth.present)
                p.birth = eventOf(c);
        } else if (tag == u"DEAT"_s) {
            if (!p.death.present)
                p.death = eventOf(c);
        } else if (tag == u"RESI"_s) {
            if (p.residence.isEmpty())
                p.residence = c.childValue(u"PLAC").trimmed();
        } else if (tag == u"_ORIGIN"_s) {
            if (p.origin.isEmpty())
                p.origin = c.value.trimmed();
        } else if (tag == u"_DYNASTY"_s) {
            if (p.dynasty.isEmpty())
                p.dynasty = c.value.trimmed();
        } else if (tag == u"OCCU"_s) {
            if (!c.value.trimmed().isEmpty())
                p.occupations << c.value.trimmed();
        } else if (tag == u"TITL"_s) {
            GedcomTitle t;
            t.line = c.line;
            t.text = c.value.trimmed();
            t.place = c.childValue(u"PLAC").trimmed();
            t.kind = c.childValue(u"TYPE").trimmed();
            if (const GedcomNode *date = c.child(u"DATE")) {
                t.date = date->value.trimmed();
                t.dateLine = date->line;
            }
            p.titles.push_back(t);
        } else if (tag == u"FAMC"_s) {
            p.childOf.push_back({c.value.trimmed(), c.childValue(u"PEDI").trimmed().toUpper(), c.line});
        } else if (tag == u"FAMS"_s) {
            p.spouseOf << c.value.trimmed();
        } else if (tag == u"NOTE"_s) {
            p.notes << c.value;
        } else if (tag == u"OBJE"_s) {
            ++p.pictures;
        }
    }
    return p;
}

GedcomFamily GedcomModel::family(const GedcomNode &record)
{
    GedcomFamily f;
    f.xref = record.xref;
    f.line = record.line;
    for (const GedcomNode &c : record.children) {
        if (c.tag == u"HUSB"_s && f.husband.isEmpty())
            f.husband = c.value.trimmed();
        else if (c.tag == u"WIFE"_s && f.wife.isEmpty())
            f.wife = c.value.trimmed();
        else if (c.tag == u"CHIL"_s)
            f.children << c.value.trimmed();
        else if (c.tag == u"MARR"_s && !f.marriage.present)
            f.marriage = eventOf(c);
        else if (c.tag == u"DIV"_s && !f.divorce.present)
            f.divorce = eventOf(c);
        else if (c.tag == u"EVEN"_s && !f.ending.present && c.childValue(u"TYPE").trimmed() == u"Окончание брака"_s)
            f.ending = eventOf(c);
    }
    return f;
}

GedcomModel GedcomModel::fromRecords(const std::vector<GedcomNode> &records)
{
    GedcomModel m;
    QSet<QString> seen;
    for (const GedcomNode &r : records) {
        const bool indi = r.tag == u"INDI"_s, fam = r.tag == u"FAM"_s, note = r.tag == u"NOTE"_s;
        if (!indi && !fam && !note)
            continue;
        if (!r.xref.isEmpty()) {
            if (seen.contains(r.xref))
                m.warnings.push_back({r.line, u"идентификатор %1 повторяется; ссылки ведут к первой записи"_s.arg(r.xref)});
            seen.insert(r.xref);
        } else if (!note) {
            m.warnings.push_back({r.line, u"запись %1 без идентификатора"_s.arg(r.tag)});
        }
        if (indi)
            m.individuals.push_back(individual(r));
        else if (fam)
            m.families.push_back(family(r));
        else if (!r.xref.isEmpty() && !m.notes.contains(r.xref))
            m.notes.insert(r.xref, r.value);
    }
    return m;
}

} // namespace lineo::gedcom
