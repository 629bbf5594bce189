/*
 * Lists the settings the payment service would not take, in words for the user.
 * paymentServiceProblems passes one list through the checks in the order of the button file's
 * lines, and each check appends at most one message, which opens with its line number. An empty
 * value passes every check, so a field left out is not reported.
 */
#include "files/buttonwarnings.h"

#include "settings/codes.h"

#include <QUrl>

#include <algorithm>

namespace tollendar {
namespace {

QString quoted(const QString &value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// A code of the table, a name of it (whose code is then given), or neither.
template <typename Table>
void checkCode(QStringList &problems, int line, const QString &value, const Table &table, const char *what)
{
    if (value.isEmpty())
        return;
    const auto isCode = [&](const CodeEntry &entry) { return value == QLatin1String(entry.code); };
    // Codes are tried before names, so a value that is both passes. Both comparisons are exact,
    // case included.
    if (std::any_of(table.begin(), table.end(), isCode))
        return;
    const auto isName = [&](const CodeEntry &entry) { return value == QString::fromUtf8(entry.name); };
    const auto named = std::find_if(table.begin(), table.end(), isName);
    if (named != table.end())
        problems.append(QStringLiteral("line %1: %2 is a %3 name, not its code (%4)")
                            .arg(line).arg(quoted(value), QLatin1String(what), QLatin1String(named->code)));
    else
        problems.append(QStringLiteral("line %1: %2 is not a %3 code").arg(line).arg(quoted(value), QLatin1String(what)));
}

void checkMethod(QStringList &problems, int line, const QString &value, const char *what)
{
    // Capitals only: "post" is reported.
    if (value.isEmpty() || value == QLatin1String("POST") || value == QLatin1String("GET") || value == QLatin1String("LINK"))
        return;
    problems.append(QStringLiteral("line %1: %2 is not a %3 (POST, GET or LINK)").arg(line).arg(quoted(value), QLatin1String(what)));
}

// http:// or https:// (either case, as in any address), then a host.
bool isWebAddress(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           value.sliced(scheme.size()).startsWith(QLatin1String("://")) && !url.host().isEmpty();
}

void checkAddress(QStringList &problems, int line, const QString &value, const char *what)
{
    if (value.isEmpty() || isWebAddress(value))
        return;
    problems.append(QStringLiteral("line %1: %2 is not a %3 (http:// or https:// and a host)")
                        .arg(line).arg(quoted(value), QLatin1String(what)));
}

} // namespace

QStringList paymentServiceProblems(const ButtonSettings &settings)
{
    QStringList problems;
    // The members' names do not tell what is checked: quantity is held against the currency codes
    // and tax against the metals. The numbers count from 1 and must follow the field order of the
    // button file.
    checkCode(problems, 3, settings.quantity, currencyTable(), "currency");
    checkCode(problems, 4, settings.tax, metalTable(), "metal");
    checkAddress(problems, 6, settings.returnurl, "return address");
    checkAddress(problems, 7, settings.cancelurl, "cancel address");
    checkAddress(problems, 10, settings.ipnurl, "status address");
    checkMethod(problems, 11, settings.PaymentType, "return method");
    checkMethod(problems, 12, settings.NoPaymentType, "cancel method");
    return problems;
}

} // namespace tollendar
