#include "files/defaultsfile.h"

#include "files/textfile.h"

namespace tollendar {

namespace {

constexpr int DefaultsLineCount = 9;

} // namespace

void writeDefaultsFile(const QString &path, const ButtonSettings &s)
{
    writeTextLines(path, {s.productname, s.email, s.returnurl, s.PaymentType, s.cancelurl, s.NoPaymentType,
                          s.ipnurl, s.But_Name, s.javascript ? QStringLiteral("Yes") : QStringLiteral("No")});
}

DefaultsValues readDefaultsFile(const QString &path)
{
    const QStringList lines = readTextLines(path, DefaultsLineCount);
    DefaultsValues v;
    v.productname = lines[0];
    v.email = lines[1];
    v.returnurl = lines[2];
    v.PaymentType = lines[3];
    v.cancelurl = lines[4];
    v.NoPaymentType = lines[5];
    v.ipnurl = lines[6];
    v.But_Name = lines[7];
    // Exactly "Yes": no other case, nothing before or after it.
    v.tickJavascript = lines[8] == QLatin1String("Yes");
    return v;
}

void applyDefaults(ButtonSettings &s, const DefaultsValues &v)
{
    s.productname = v.productname;
    s.email = v.email;
    s.returnurl = v.returnurl;
    s.PaymentType = v.PaymentType;
    s.cancelurl = v.cancelurl;
    s.NoPaymentType = v.NoPaymentType;
    s.ipnurl = v.ipnurl;
    s.But_Name = v.But_Name;
    if (v.tickJavascript)
        s.javascript = true; // reading the defaults never unticks it
}

} // namespace tollendar
