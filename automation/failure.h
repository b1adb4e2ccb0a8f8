#pragma once

#include "errornumbers.h"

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

} // namespace vantor
