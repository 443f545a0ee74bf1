/*
 * Builds the numbered error, also giving its description to std::runtime_error as the what() text.
 */
#include "platform/runtimeerror.h"

RuntimeError::RuntimeError(int number, const QString &description, const QString &source)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_description(description)
    , m_source(source)
{
}
