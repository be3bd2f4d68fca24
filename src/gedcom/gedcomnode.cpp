#include "gedcomnode.h"

namespace lineo::gedcom {

const GedcomNode *GedcomNode::child(QStringView tag) const
{
    for (const GedcomNode &c : children)
        if (c.tag == tag)
            return &c;
    return nullptr;
}

QString GedcomNode::childValue(QStringView tag) const
{
    const GedcomNode *c = child(tag);
    return c ? c->value : QString();
}

} // namespace lineo::gedcom
