#include "armsblazon.h"

using namespace Qt::StringLiterals;

namespace lineo::mksample {

namespace {

const QStringList &tinctures()
{
    static const QStringList words{u"or"_s, u"argent"_s, u"gules"_s, u"azure"_s, u"vert"_s, u"sable"_s, u"purpure"_s};
    return words;
}

const QStringList &divisions()
{
    static const QStringList words{u"per-pale"_s, u"per-fess"_s, u"per-bend"_s, u"quarterly"_s};
    return words;
}

const QStringList &charges()
{
    // In the order of ArmsBlazon::Charge, after None.
    static const QStringList words{
        u"trident"_s, u"bident"_s, u"eagle"_s, u"double-eagle"_s, u"lion"_s, u"cross"_s, u"saltire"_s,
        u"star"_s, u"crown"_s, u"fleur-de-lis"_s, u"tower"_s, u"key"_s, u"bear"_s, u"horseman"_s,
        u"lily"_s, u"crescent"_s, u"fess"_s, u"pale"_s, u"bend"_s, u"chevron"_s};
    return words;
}

} // namespace

QStringList ArmsBlazon::tinctureWords() { return tinctures(); }
QStringList ArmsBlazon::chargeWords() { return charges(); }

QRgb ArmsBlazon::color(Tincture tincture)
{
    switch (tincture) {
    case Tincture::Or: return qRgb(0xE8, 0xB9, 0x2A);
    case Tincture::Argent: return qRgb(0xF4, 0xF4, 0xF0);
    case Tincture::Gules: return qRgb(0xC0, 0x1E, 0x25);
    case Tincture::Azure: return qRgb(0x1F, 0x4E, 0xA8);
    case Tincture::Vert: return qRgb(0x1E, 0x8A, 0x3C);
    case Tincture::Sable: return qRgb(0x1A, 0x1A, 0x1A);
    case Tincture::Purpure: return qRgb(0x7A, 0x2C, 0x8C);
    }
    return qRgb(0, 0, 0);
}

std::optional<ArmsBlazon> ArmsBlazon::parse(const QString &text, QString *error)
{
    ArmsBlazon arms;
    auto fail = [&](const QString &why) -> std::optional<ArmsBlazon> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    auto tincture = [&](const QString &word, Tincture *out) {
        const qsizetype i = tinctures().indexOf(word);
        if (i < 0)
            return false;
        *out = Tincture(i);
        return true;
    };
    const QStringList parts = text.split(u'/');
    for (qsizetype p = 0; p < parts.size(); ++p) {
        const QStringList words = parts[p].simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            return fail(u"arms: an empty part between '/'"_s);
        if (p == 0) {
            if (!tincture(words[0], &arms.field))
                return fail(u"arms: unknown tincture \"%1\" (%2)"_s.arg(words[0], tinctures().join(u", ")));
            if (words.size() == 1)
                continue;
            const qsizetype d = divisions().indexOf(words[1]);
            if (d < 0)
                return fail(u"arms: unknown division \"%1\" (%2)"_s.arg(words[1], divisions().join(u", ")));
            arms.division = Division(d + 1);
            if (words.size() != 3 || !tincture(words[2], &arms.divisionTincture))
                return fail(u"arms: a division is followed by one tincture"_s);
            continue;
        }
        if (words.size() != 2)
            return fail(u"arms: \"%1\" is not \"<charge> <tincture>\""_s.arg(parts[p].trimmed()));
        Tincture t;
        if (!tincture(words[1], &t))
            return fail(u"arms: unknown tincture \"%1\" (%2)"_s.arg(words[1], tinctures().join(u", ")));
        if (words[0] == u"bordure") {
            if (arms.hasBordure)
                return fail(u"arms: two bordures"_s);
            arms.hasBordure = true;
            arms.bordureTincture = t;
            continue;
        }
        const qsizetype c = charges().indexOf(words[0]);
        if (c < 0)
            return fail(u"arms: unknown charge \"%1\" (%2)"_s.arg(words[0], charges().join(u", ")));
        if (arms.charge != Charge::None || arms.hasBordure)
            return fail(u"arms: one charge, before the bordure"_s);
        arms.charge = Charge(c + 1);
        arms.chargeTincture = t;
    }
    return arms;
}

} // namespace lineo::mksample
