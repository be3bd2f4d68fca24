#pragma once
// The stylised coat of arms of a place as the sources write it:
//   <field> [<division> <tincture>] [/ <charge> <tincture>] [/ bordure <tincture>]
// e.g. "gules per-pale argent / cross argent / bordure or".

#include <QRgb>
#include <QString>
#include <QStringList>
#include <optional>

namespace lineo::mksample {

class ArmsBlazon
{
public:
    enum class Tincture { Or, Argent, Gules, Azure, Vert, Sable, Purpure };
    enum class Division { None, PerPale, PerFess, PerBend, Quarterly };
    enum class Charge {
        None, Trident, Bident, Eagle, DoubleEagle, Lion, Cross, Saltire, Star, Crown, FleurDeLis,
        Tower, Key, Bear, Horseman, Lily, Crescent, Fess, Pale, Bend, Chevron,
    };

    // The blazon, or empty with the reason in *error (naming the word not understood).
    static std::optional<ArmsBlazon> parse(const QString &text, QString *error);

    static QRgb color(Tincture tincture);
    static QStringList tinctureWords();
    static QStringList chargeWords();

    Tincture field = Tincture::Argent;
    Division division = Division::None;
    Tincture divisionTincture = Tincture::Argent;
    Charge charge = Charge::None;
    Tincture chargeTincture = Tincture::Or;
    bool hasBordure = false;
    Tincture bordureTincture = Tincture::Or;
};

} // namespace lineo::mksample
