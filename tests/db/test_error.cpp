// The error convention: exception texts as QString whatever the locale, and Result.
#include "db/base/error.h"

#include <clocale>
#include <memory>
#include <string>

#include <gtest/gtest.h>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

// The C library's locale is a single-byte one (ASCII) during each test, as a machine whose
// locale is not UTF-8 has it.
class ExceptionTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    }
    void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

private:
    std::string m_saved;
};

TEST_F(ExceptionTextTest, RussianMessagesSurviveEveryKindOfException)
{
    const QString messages[] = {
        u"Таблица «Names01» не найдена в базе данных."_s,
        u"Ёлкин, Щербатов: «ъ» и «ё»"_s,
        u"Plain ASCII text"_s,
        u"Знак вне BMP: 𝔄"_s,
        QString(),
    };
    for (const QString &m : messages) {
        SCOPED_TRACE(m.toStdString());
        EXPECT_EQ(exceptionText(SqlError(m)), m);
        EXPECT_EQ(exceptionText(std::runtime_error(m.toStdString())), m);
        EXPECT_EQ(exceptionText(std::invalid_argument(m.toStdString())), m);
        try {
            throw SqlError(m);
        } catch (const std::exception &e) {
            EXPECT_EQ(exceptionText(e), m) << "caught as std::exception";
            EXPECT_EQ(QString::fromUtf8(e.what()), m) << "what() is UTF-8";
        }
    }
}

TEST_F(ExceptionTextTest, BytesThatAreNotUtf8KeepTheirReadableRest)
{
    // A lone lead byte and a stray continuation byte, as a system message in a single-byte code
    // page could carry.
    const QString text = exceptionText(std::runtime_error("No such file: \xcf\xf0\xe8 end \x80"));
    EXPECT_TRUE(text.startsWith(u"No such file: "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u" end "_s)) << text.toStdString();
}

TEST(ResultTest, HoldsAValueOrARussianError)
{
    const Result<int> ok = 42;
    ASSERT_TRUE(ok.ok());
    EXPECT_TRUE(bool(ok));
    EXPECT_EQ(ok.value(), 42);
    EXPECT_EQ(*ok, 42);
    EXPECT_TRUE(ok.error().isEmpty());

    const Result<int> failed = Failure{u"Файл не найден"_s};
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(bool(failed));
    EXPECT_EQ(failed.error(), u"Файл не найден"_s);

    // An empty text still fails.
    EXPECT_FALSE(Result<QString>(Failure{}).ok());
    // A value that looks empty is still a value.
    const Result<QString> empty = QString();
    EXPECT_TRUE(empty.ok());

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
    ASSERT_TRUE(owned.ok());
    std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 7);

    const Result<QString> text = u"текст"_s;
    EXPECT_EQ(text->size(), 5);

    EXPECT_TRUE(Result<void>().ok());
    const Result<void> voidFailed = Failure{u"Не удалось записать"_s};
    EXPECT_FALSE(voidFailed.ok());
    EXPECT_EQ(voidFailed.error(), u"Не удалось записать"_s);
}

TEST(ResultTest, CaptureTurnsAThrowingCallIntoAResult)
{
    const Result<int> value = capture([] { return 5; });
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, 5);

    const Result<int> sql = capture([]() -> int { throw SqlError(u"Синтаксическая ошибка"_s); });
    EXPECT_FALSE(sql.ok());
    EXPECT_EQ(sql.error(), u"Синтаксическая ошибка"_s);

    const Result<QString> other = capture([]() -> QString {
        throw std::invalid_argument(u"Значение не помещается в столбец"_s.toStdString());
    });
    EXPECT_EQ(other.error(), u"Значение не помещается в столбец"_s);

    int calls = 0;
    const Result<void> done = capture([&calls] { ++calls; });
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(calls, 1);
    const Result<void> failed = capture([] { throw SqlError(u"Нет соединения"_s); });
    EXPECT_EQ(failed.error(), u"Нет соединения"_s);
}

} // namespace
