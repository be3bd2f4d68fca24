#pragma once
// A small quiz: chapter 1 of three person questions, chapter 2 of one dynasty question,
// chapter 3 without questions; and the persons the answers name.

#include "db/jetwriter/lineofilebuilder.h"

#include <QVariantMap>

namespace lineo::test {

using namespace Qt::StringLiterals;

// The dynasty question's explanation, with the blanks a typed text may carry.
inline const QString DynastyExplanation = u"  Арпады — королевский дом Венгрии.  "_s;

inline void writeQuiz(LineoFileBuilder &file)
{
    const auto person = [&file](int code, const QString &name1, const QString &name2, const QString &surname,
                                const QString &nick) {
        file.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, code}, {u"Name1"_s, name1}, {u"Name2"_s, name2},
                                              {u"Surname"_s, surname}, {u"NickName"_s, nick}, {u"Sex"_s, 1}});
    };
    person(1, u"Ярослав"_s, u"Владимирович"_s, {}, u"Мудрый"_s);
    person(2, u"Владимир"_s, u"Святославич"_s, {}, {});
    person(3, u"Рюрик"_s, {}, u"Рюрикович"_s, {});
    person(4, u"Игорь"_s, u"Рюрикович"_s, {}, u"Старый"_s);

    const auto question = [&file](int chapter, int refers, const QString &text, const QStringList &answers,
                                  const QList<int> &codes, int right, const QString &explanation) {
        QVariantMap row{{u"TestPart_ID"_s, chapter}, {u"Question"_s, text},  {u"RightAnswer"_s, right},
                        {u"RightAnswerText"_s, explanation}, {u"ID_R"_s, codes[right - 1]}, {u"PR_P_D"_s, refers}};
        for (int k = 0; k < 4; ++k) {
            row.insert(u"Answer"_s + QString::number(k + 1), answers[k]);
            row.insert(u"ID_"_s + QString::number(k + 1), codes[k]);
        }
        file.addRow(u"Tests"_s, row);
    };
    // Stored out of chapter order: the statement picks a chapter's rows in stored order.
    question(1, 1, u"Кто первый?"_s, {u"Ярослав"_s, u"Владимир"_s, u"Рюрик"_s, u"Никто"_s}, {1, 2, 3, 0}, 3,
             u"Рюрик — первый."_s);
    question(2, 2, u"Какой дом?"_s, {u"Пясты"_s, u"Арпады"_s, u"Гедиминовичи"_s, u"Комнины"_s}, {5, 6, 0, 8}, 2,
             DynastyExplanation);
    question(1, 1, u"Кто второй?"_s, {u"Игорь"_s, u"Олег"_s, u"Ярослав"_s, u"Владимир"_s}, {4, 99, 1, 2}, 1,
             u"Игорь — сын Рюрика."_s);
    question(1, 1, u"Кто третий?"_s, {u"Ярослав"_s, u"Владимир"_s, u"Рюрик"_s, u"Игорь"_s}, {1, 2, 3, 4}, 4,
             u"Святослав — сын Игоря."_s);
}

} // namespace lineo::test
