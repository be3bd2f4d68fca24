#pragma once
// How code outside the windows reports a failure:
//  - A failure is told in one Russian sentence that a window's message box or lineo-cli's
//    standard error shows as it is.
//  - Datasets, statements and the logic over them throw SqlError. A function that throws does
//    not also return a success flag or an error text.
//  - An operation whose caller only reports how it went (open or write a file, import, build a
//    document for the command line) returns Result<T>, Result<void> when it has no value, in
//    place of bool with a QString * out-parameter; it does not throw. capture() turns a call
//    that throws into a Result at that edge.
//  - Not finding something is no failure: a read that finds no row returns std::optional or the
//    null value its header names.
//  - The text of a caught exception becomes a QString only through exceptionText: the program's
//    exceptions carry UTF-8, whatever the locale.

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace lineo {

class SqlError : public std::runtime_error
{
public:
    explicit SqlError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The text of an exception: a SqlError's message, otherwise what() read as UTF-8 (bytes that
// are not UTF-8, e.g. a system message in the locale's code page, as the local 8-bit text).
QString exceptionText(const std::exception &e);

// The error of a Result: converts to any Result<T>.
struct Failure
{
    QString text;
};

template<typename T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_error(std::move(failure.text)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }   // empty when ok

    // Only when ok.
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    const T *operator->() const { return &*m_value; }

private:
    std::optional<T> m_value;
    QString m_error;
};

template<>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_failed(true), m_error(std::move(failure.text)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};

// Runs f and gives its value, or the text of the exception it threw.
template<typename F>
auto capture(F &&f) -> Result<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    try {
        if constexpr (std::is_void_v<T>) {
            std::forward<F>(f)();
            return Result<void>();
        } else {
            return Result<T>(std::forward<F>(f)());
        }
    } catch (const std::exception &e) {
        return Failure{exceptionText(e)};
    }
}

} // namespace lineo
