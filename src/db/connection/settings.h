#pragma once
// lineo.ini: the settings read when the main window is created and written when it closes.
// Read and written in the classic Windows INI form: keys updated in place, every other line
// of the file kept as it is.

#include <QByteArray>
#include <QString>
#include <optional>

namespace lineo {

struct LineoSettings
{
    bool prGroup = true; // [Menu] pr_group: group the task-bar buttons of similar windows
    int hCal = 0;        // [Pr_Opt] HCal: calendar style, 0 Julian, otherwise Gregorian
    int pCal = 0;        // [Pr_Opt] PCal: kept and written back unchanged

    bool operator==(const LineoSettings &) const = default;
};

class SettingsFile
{
public:
    // A missing or unreadable file, section or key, or a value that is not a number, gives
    // the default.
    static LineoSettings read(const QString &iniPath);
    // Writes pr_group (as 1 or 0) in [Menu], then HCal and PCal in [Pr_Opt]. False when the
    // file cannot be written (or exists but cannot be read, so as not to lose its lines).
    static bool write(const QString &iniPath, const LineoSettings &settings);

    // The value of a key as the Windows profile functions find it: first section of that
    // name, first key of that name (both without regard to letter case), blanks around the
    // value removed and one pair of enclosing quotes too. Empty when absent.
    static std::optional<QByteArray> readValue(const QString &iniPath, const QString &section, const QString &key);
    static std::optional<QByteArray> findValue(const QByteArray &iniText, const QString &section, const QString &key);
    // The text with the key set: its line rewritten where it is, or a new line after the last
    // line of its section, or a new section at the end of the text.
    static QByteArray setValue(const QByteArray &iniText, const QString &section, const QString &key,
                               const QByteArray &value);

    // Integer as the profile readers take it (decimal, or hex after $ or 0x); empty when not one.
    static std::optional<int> parseInteger(const QByteArray &value);
};

} // namespace lineo
