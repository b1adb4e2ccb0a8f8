#pragma once

#include <QString>
#include <exception>

namespace vantor {

// A failure of a platform call or of our own code: an error number and the
// description text that the error report shows.
class Failure : public std::exception
{
public:
    Failure(int number, QString description)
        : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8())
    {
    }

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

// Error numbers used across the program.
namespace errors {
constexpr int Overflow = 6;
constexpr int ObjectRequired = 424;
constexpr int InvalidProcedureCall = 5;
constexpr int PermissionDenied = 70;
constexpr int PathNotFound = 76;
constexpr int FileNotFound = 53;
constexpr int CannotCreateObject = 429;
constexpr int AutomationError = 440;
constexpr int FileNameBufferTooSmall = 20476;
} // namespace errors

} // namespace vantor
