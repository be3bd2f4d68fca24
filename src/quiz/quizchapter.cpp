#include "quizchapter.h"

#include "db/person/personcaption.h"

using namespace Qt::StringLiterals;

namespace lineo {

QuizChapter::QuizChapter(LineoDatabase *database) : m_database(database), m_query(database) {}

QStringList QuizChapter::chapterTexts()
{
    return {u"БЛИЖАЙШИЕ ПОТОМКИ РЮРИКА"_s, u"ЕВРОПЕЙСКИЕ ФАМИЛИИ"_s, u"РУССКИЕ ФАМИЛИИ"_s};
}

QString QuizChapter::chapterStatement(int chapter)
{
    return u"select * from tests where testpart_id = "_s + QString::number(chapter);
}

void QuizChapter::openChapter(int chapter)
{
    close();
    m_query.setSql(chapterStatement(chapter));
    m_query.open();
    m_chapter = chapter;
    m_phase = Phase::Started;
    m_right = 0;
    m_wrong = 0;
    m_chosen = 0;
    m_number = m_query.isEmpty() ? 0 : 1;
}

void QuizChapter::close()
{
    m_query.close();
    m_phase = Phase::None;
    m_chapter = 0;
    m_number = 0;
}

int QuizChapter::questionCount() const
{
    return m_query.isOpen() ? m_query.recordCount() : 0;
}

bool QuizChapter::canAnswer() const
{
    return (m_phase == Phase::Started || m_phase == Phase::Running) && m_number >= 1;
}

QuizChapter::Verdict QuizChapter::checkAnswer(int k)
{
    if (!canAnswer() || k < 1 || k > 4)
        return Verdict::Wrong;
    m_chosen = k;
    if (current().rightAnswer == k) {
        ++m_right;
        return Verdict::Right;
    }
    ++m_wrong;
    return Verdict::Wrong;
}

bool QuizChapter::next()
{
    if (!canAnswer())
        return false;
    if (m_number < questionCount()) {
        ++m_number;
        m_query.moveTo(m_number);
        m_phase = Phase::Running;
        return true;
    }
    m_phase = Phase::Done;
    return false;
}

QuizChapter::Labels QuizChapter::labels() const
{
    const QString counted = u"Вопрос: "_s + QString::number(m_number) + u'/' + QString::number(questionCount());
    switch (m_phase) {
    case Phase::None:
        return {u"Вопрос: "_s, u"Правильных ответов: "_s, u"Неправильных ответов: "_s};
    case Phase::Started:
        // The counted form from the first question on.
        return {counted, u"Правильных ответов :    0"_s, u"Неправильных ответов :    0"_s};
    case Phase::Running:
    case Phase::Done:
        break;
    }
    return {counted, u"Правильных ответов: "_s + QString::number(m_right),
            u"Неправильных ответов: "_s + QString::number(m_wrong)};
}

QuizLink QuizChapter::link(int k)
{
    QuizLink link;
    if (!m_query.isOpen() || m_query.recNo() == 0 || k < 0 || k > 4)
        return link;
    const QuizQuestion q = current();
    const qint64 code = k == 0 ? q.rightCode : q.codes[size_t(k - 1)];
    const QString text = k == 0 ? q.rightAnswerText : q.answers[size_t(k - 1)];
    // A code of 0 is an answer that names nobody (a wrong answer left without a key).
    if (code <= 0)
        return link;
    if (q.refers == QuizQuestion::Persons) {
        Dataset person(m_database);
        person.setSql(u"Select Name1,Name2,SurName,NickName From Names01 Where Name_ID="_s + QString::number(code));
        person.open();
        if (person.isEmpty())
            return link;
        link.kind = QuizLink::Person;
        link.caption = personCaption(person);
        link.code = code;
    } else if (q.refers == QuizQuestion::Dynasties) {
        link.kind = QuizLink::Dynasty;
        link.caption = text;
        link.code = code;
    }
    return link;
}

} // namespace lineo
