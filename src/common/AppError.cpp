/*
 * Builds AppError values. The constructor keeps UTF-8 bytes for what(), and current() turns the
 * exception in flight into an AppError.
 */
#include "AppError.h"

#include <new>
#include <stdexcept>

AppError::AppError(int number, const QString &description)
    : m_number(number)
    , m_description(description)
    , m_what(description.toUtf8())
{
}

AppError AppError::current()
{
    // Rethrows the exception being handled; outside a catch block this calls std::terminate.
    try {
        throw;
    } catch (const AppError &e) {
        return e;
    } catch (const std::bad_alloc &) {
        return AppError(ErrorNumber::OutOfMemory, QStringLiteral("Out of memory"));
    } catch (const std::overflow_error &e) {
        return AppError(ErrorNumber::Overflow, QStringLiteral("Overflow: ") + QString::fromUtf8(e.what()));
    } catch (const std::out_of_range &e) {
        return AppError(ErrorNumber::SubscriptOutOfRange,
                        QStringLiteral("Subscript out of range: ") + QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        return AppError(ErrorNumber::InternalError, QString::fromUtf8(e.what()));
    } catch (...) {
        return AppError(ErrorNumber::InternalError, QStringLiteral("Internal error"));
    }
}
