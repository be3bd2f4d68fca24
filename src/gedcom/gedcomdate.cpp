#include "gedcomdate.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

const char16_t *const Months[] = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                  u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};

int monthOf(QStringView word)
{
    for (int m = 0; m < 12; ++m)
        if (word.compare(QStringView(Months[m]), Qt::CaseInsensitive) == 0)
            return m + 1;
    return 0;
}

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool isEpochBc(QStringView word)
{
    return word.compare(u"B.C.", Qt::CaseInsensitive) == 0 || word.compare(u"BC", Qt::CaseInsensitive) == 0
           || word.compare(u"B.C", Qt::CaseInsensitive) == 0 || word.compare(u"BCE", Qt::CaseInsensitive) == 0;
}

// Words of a date; a calendar escape is one word even with a blank inside ("@#DFRENCH R@").
QStringList words(QStringView text)
{
    QStringList out;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        if (i >= text.size())
            break;
        qsizetype end = i;
        if (text.sliced(i).startsWith(u"@#")) {
            end = text.indexOf(u'@', i + 2);
            end = end < 0 ? text.size() : end + 1;
        } else if (text[i] == u'(') {
            end = text.lastIndexOf(u')');
            end = end < i ? text.size() : end + 1;
        } else {
            while (end < text.size() && !text[end].isSpace())
                ++end;
        }
        out << text.sliced(i, end - i).toString();
        i = end;
    }
    return out;
}

class Parser
{
public:
    explicit Parser(const QStringList &w) : m_words(w) {}

    bool atEnd() const { return m_pos >= m_words.size(); }
    QString peek() const { return atEnd() ? QString() : m_words[m_pos].toUpper(); }
    void next() { ++m_pos; }

    // A date point up to (not including) a keyword such as AND or TO.
    std::optional<GedcomDate::Point> point(QString *error)
    {
        GedcomDate::Point p;
        if (!atEnd() && peek().startsWith(u"@#"_s)) {
            const QString escape = peek();
            if (escape == u"@#DGREGORIAN@"_s) {
                p.calendar = GedcomDate::Calendar::Gregorian;
            } else if (escape == u"@#DJULIAN@"_s) {
                p.calendar = GedcomDate::Calendar::Julian;
            } else {
                *error = u"календарь %1 не поддерживается"_s.arg(m_words[m_pos]);
                return std::nullopt;
            }
            next();
        }
        QStringList parts;
        while (!atEnd()) {
            const QString w = peek();
            if (w == u"AND"_s || w == u"TO"_s || w.startsWith(u'('))
                break;
            parts << w;
            next();
        }
        if (parts.isEmpty()) {
            *error = u"нет даты"_s;
            return std::nullopt;
        }
        bool bc = false;
        if (parts.size() > 1 && isEpochBc(parts.last())) {
            bc = true;
            parts.removeLast();
        }
        if (parts.size() > 3) {
            *error = u"лишние слова"_s;
            return std::nullopt;
        }
        // Year, perhaps dual.
        QString yearText = parts.takeLast();
        const qsizetype slash = yearText.indexOf(u'/');
        if (slash >= 0) {
            const QString second = yearText.mid(slash + 1);
            yearText = yearText.left(slash);
            if (bc || !allDigits(yearText) || !allDigits(second) || second.size() > yearText.size()
                || yearText.size() > 5) {
                *error = u"двойной год не по формату"_s;
                return std::nullopt;
            }
            // "1699/00": the second part replaces the last digits of the first, and is the
            // year after it.
            const int earlier = yearText.toInt();
            int later = QString(yearText.left(yearText.size() - second.size()) + second).toInt();
            if (later <= earlier) {
                int power = 1;
                for (qsizetype k = 0; k < second.size(); ++k)
                    power *= 10;
                later += power;
            }
            if (later - earlier != 1) {
                *error = u"двойной год не по формату"_s;
                return std::nullopt;
            }
            yearText = QString::number(later);
        }
        if (!allDigits(yearText) || yearText.size() > 5) {
            static const QRegularExpression joinedEpoch(u"^\\d+B\\.?C\\.?$"_s, QRegularExpression::CaseInsensitiveOption);
            *error = joinedEpoch.match(yearText).hasMatch() ? u"B.C. написано слитно с годом"_s : u"год не прочитан"_s;
            return std::nullopt;
        }
        const int year = yearText.toInt();
        if (year == 0) {
            *error = u"года 0 нет"_s;
            return std::nullopt;
        }
        p.year = bc ? 1 - year : year;
        if (!parts.isEmpty()) {
            p.month = monthOf(parts.takeLast());
            if (p.month == 0) {
                *error = u"месяц не прочитан"_s;
                return std::nullopt;
            }
        }
        if (!parts.isEmpty()) {
            const QString day = parts.takeLast();
            if (!allDigits(day) || day.size() > 2) {
                *error = u"день не прочитан"_s;
                return std::nullopt;
            }
            p.day = day.toInt();
            const CalendarDate label = p.label();
            const bool valid = p.calendar == GedcomDate::Calendar::Julian ? JulianCalendar::isValid(label)
                                                                          : GregorianCalendar::isValid(label);
            if (!valid) {
                *error = u"такого дня нет в календаре"_s;
                return std::nullopt;
            }
        }
        return p;
    }

private:
    const QStringList &m_words;
    qsizetype m_pos = 0;
};

// Whether b lies wholly before a; parts not given compare as unknown, and labels of two
// calendars are not compared.
bool endsBefore(const GedcomDate::Point &a, const GedcomDate::Point &b)
{
    if (a.calendar != b.calendar || a.year != b.year)
        return a.calendar == b.calendar && b.year < a.year;
    if (a.month == 0 || b.month == 0 || a.month != b.month)
        return a.month != 0 && b.month != 0 && b.month < a.month;
    return a.day != 0 && b.day != 0 && b.day < a.day;
}

} // namespace

QString GedcomDate::dayText(int day, int month, int year)
{
    return u"%1 %2 %3"_s.arg(day).arg(QStringView(Months[month - 1])).arg(year);
}

GedcomDate GedcomDate::parse(QStringView text)
{
    GedcomDate d;
    const QStringList w = words(text.trimmed());
    if (w.isEmpty())
        return d;
    Parser p(w);
    QString error;
    auto fail = [&](const QString &why) {
        d.m_form = Form::Unreadable;
        d.m_error = why;
        return d;
    };
    auto end = [&]() { return p.atEnd(); };

    const QString head = p.peek();
    if (head.startsWith(u'('))
        return fail(u"только текст, без даты"_s);
    Form form = Form::Exact;
    bool range = false;
    if (head == u"ABT"_s) form = Form::About;
    else if (head == u"CAL"_s) form = Form::Calculated;
    else if (head == u"EST"_s) form = Form::Estimated;
    else if (head == u"INT"_s) form = Form::Interpreted;
    else if (head == u"BEF"_s) form = Form::Before;
    else if (head == u"AFT"_s) form = Form::After;
    else if (head == u"BET"_s) { form = Form::Between; range = true; }
    else if (head == u"FROM"_s) { form = Form::From; range = true; }
    else if (head == u"TO"_s) form = Form::To;
    if (form != Form::Exact)
        p.next();

    const std::optional<Point> first = p.point(&error);
    if (!first)
        return fail(error);
    d.m_first = *first;
    if (range) {
        const QString keyword = p.peek();
        const QString wanted = form == Form::Between ? u"AND"_s : u"TO"_s;
        if (keyword == wanted) {
            p.next();
            const std::optional<Point> second = p.point(&error);
            if (!second)
                return fail(error);
            if (endsBefore(*first, *second))
                return fail(u"вторая дата раньше первой"_s);
            d.m_second = *second;
            if (form == Form::From)
                form = Form::FromTo;
        } else if (form == Form::Between) {
            return fail(u"BET без AND"_s);
        }
    }
    if (form == Form::Interpreted && !end()) {
        const QString phrase = w[w.size() - 1];
        if (phrase.startsWith(u'(')) {
            d.m_phrase = phrase.mid(1, phrase.endsWith(u')') ? phrase.size() - 2 : -1);
            p.next();
        }
    }
    if (!end())
        return fail(u"лишние слова"_s);
    d.m_form = form;
    return d;
}

} // namespace lineo::gedcom
