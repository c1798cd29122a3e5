#pragma once

#include <QString>

#include <exception>

// An unexpected failure with the number and description that the error report shows.
class AppError : public std::exception
{
public:
    AppError(int number, const QString &description);

    int number() const { return m_number; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

    // Inside a catch block: the exception being handled as an AppError (standard exceptions get the
    // numbers below).
    static AppError current();

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

// The error numbers the program raises.
namespace ErrorNumber {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int InternalError = 51;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyExists = 58;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
constexpr int UnsupportedValueType = 1001;
constexpr int RegistryStoreCorrupt = 1009;
} // namespace ErrorNumber

// A failure raised to the caller together with how its report names it: the context phrase that completes
// "An error occurred while " and the detail shown in the message. The caller reports it (ShowError).
class ContextError : public AppError
{
public:
    ContextError(const QString &context, const AppError &cause, const QString &detail = QString())
        : AppError(cause)
        , m_context(context)
        , m_detail(detail)
    {
    }
    QString context() const { return m_context; }
    QString detail() const { return m_detail; }

private:
    QString m_context;
    QString m_detail;
};
