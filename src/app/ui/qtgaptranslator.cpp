#include "qtgaptranslator.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

struct Gap
{
    const char *context;
    const char *source;
    const char16_t *russian;
};

constexpr Gap Gaps[] = {
    {"QAbstractFileIconProvider", "Folder", u"Папка"},
    {"QAbstractFileIconProvider", "Drive", u"Диск"},
    {"QAbstractFileIconProvider", "Shortcut", u"Ярлык"},
    {"QAbstractFileIconProvider", "Alias", u"Ярлык"},
    {"QAbstractFileIconProvider", "Unknown", u"Неизвестно"},
};

} // namespace

QString QtGapTranslator::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (!context || !sourceText)
        return {};
    for (const Gap &gap : Gaps)
        if (std::strcmp(context, gap.context) == 0 && std::strcmp(sourceText, gap.source) == 0)
            return QString::fromUtf16(gap.russian);
    return {};
}

} // namespace lineo
