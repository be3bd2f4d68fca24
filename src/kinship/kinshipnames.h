#pragma once
// The kinship of two persons named in Russian, from the generations that part each of them
// from a common ancestor and from their sexes.
//
// n1, n2: the fewest generations down from the common ancestor to person 1 and to person 2
// (0 when the person is that ancestor). The rule table is filled in below.

#include <QString>

namespace lineo {

enum class KinSex { Unknown, Male, Female };

struct KinshipDegree
{
    int n1 = 0;
    int n2 = 0;
    // The meeting gives one ancestor, not a couple (siblings: one shared parent).
    bool halfBlood = false;
    // The other parent is not recorded on a line from the ancestor: neither full nor half
    // blood can be said (siblings: "брат", not "родной брат").
    bool bloodUnknown = false;
    // The meeting gives ancestors of two different couples: kin by two lines.
    bool twoLines = false;
    // With halfBlood: the shared ancestor's place in the links (Male: a father, Female: a
    // mother); for siblings it tells единокровный from единоутробный.
    KinSex ancestorSex = KinSex::Unknown;
};

// first: what person 1 is to person 2; second: the reverse.
struct KinshipNames
{
    QString first;
    QString second;
    bool twoLines = false;     // the line adds "по двум линиям" once
    bool samePerson = false;   // both are the ancestor: "Персона 1 и Персона 2 — одно лицо"
};

KinshipNames nameKinship(const KinshipDegree &degree, KinSex sex1, KinSex sex2);

// "Персона 1 — двоюродный брат Персоны 2; Персона 2 — двоюродная сестра Персоны 1"
QString kinshipLine(const KinshipNames &names);

// The sex of a Names01 Sex value: 1 man, 2 woman, anything else unset.
KinSex kinSexOf(qint64 sexValue);

} // namespace lineo
