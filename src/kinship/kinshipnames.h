#pragma once
// The kinship of two persons named in Russian, from the generations that part each of them
// from a common ancestor and from their sexes.
//
// n1, n2: the fewest generations down from the common ancestor to person 1 and to person 2
// (0 when the person is that ancestor). The names, with a = min(n1, n2), d = |n1 - n2| and
// P(k) = "пра" written k times; n1, n2 in either order, the name of the person nearer the
// ancestor and of the one farther from it, each as the form for a man / a woman:
//
//   n1, n2      the nearer one                  the farther one
//   0, 0        то же лицо (the line: "Персона 1 и Персона 2 — одно лицо")
//   0, 1        отец / мать                     сын / дочь
//   0, 2        дед / бабушка                   внук / внучка
//   0, 3..5     P(k-2)дед / P(k-2)бабушка       P(k-2)внук / P(k-2)внучка
//               (прадед, прапрадед, прапрапрадед; правнук, праправнук, прапраправнук)
//   0, k >= 6   предок в k-м колене             потомок в k-м колене (either sex)
//   1, 1        родной брат / родная сестра; one shared parent: единокровный брат /
//               единокровная сестра (the father), единоутробный брат / единоутробная сестра
//               (the mother); the other parent not recorded: брат / сестра
//   k, k >= 2   Y(k) брат / Y(k) сестра
//   a, a+1      Y(a) дядя / Y(a) тётя           Y(a) племянник / Y(a) племянница
//   a, a+d      Y(a+1) P(d-2)дед /              Y(a) P(d-2)внучатый племянник /
//   (d = 2..5)  Y(a+1) P(d-2)бабушка            Y(a) P(d-2)внучатая племянница
//   a, a+d      Y(a) брат / Y(a) сестра         потомок в d-м колене Y(a) брата (сестры)
//   (d >= 6)    предка в d-м колене             (Y in the genitive: двоюродного, ...)
//
// Y(1) is nothing, Y(k) = двоюродный, троюродный, четвероюродный, пятиюродный, шестиюродный,
// семиюродный, восьмиюродный, девятиюродный, десятиюродный, ... двадцатиюродный for k = 2..20
// (feminine -ая), "21-юродный" and so on beyond. So: a, a+2 with a = 1 is двоюродный дед ↔
// внучатый племянник, with a = 2 троюродный дед ↔ двоюродный внучатый племянник; a = 1, d = 3
// двоюродный прадед ↔ правнучатый племянник; a = 2, d = 1 двоюродный дядя ↔ двоюродный
// племянник.
//
// One shared ancestor instead of a couple, beyond siblings: "неполнородный" / "неполнородная"
// before the name ("неполнородный двоюродный брат"; "потомок ... неполнородного брата"). A person of unset sex gets both forms,
// "двоюродный брат/двоюродная сестра". Kin by two lines: the line ends "(по двум линиям)".
//
// Where usage varies: тётя, бабушка (not тётка, бабка); внучатый племянник (the law says
// двоюродный внук, and a systematic reading троюродный внук for the grandchild of a first
// cousin); the degree adjective first (двоюродный внучатый, not внучатый двоюродный); the
// older side with d >= 2 counts one degree more than the younger (двоюродный дед ↔ внучатый
// племянник), as established; from four "пра" on (the direct line from the sixth generation,
// a collateral one from six generations apart) the distance is counted in колена, the child
// being колено 1 as in the path grids, and пращур and прапращур are not used, since they mean
// different generations in different sources.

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
